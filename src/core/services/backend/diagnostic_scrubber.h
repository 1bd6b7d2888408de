#pragma once

#include "core/utils/json.h"

#include <QString>
#include <functional>

namespace korvel {

// The scrubbing steps that diagnostic uploads pass before they leave the
// machine. The defaults are built on scrubString; the process entry may bind
// richer ones.
struct DiagnosticScrubber {
    std::function<QString(const QString&)> scrubString;
    // A JSON text with every text value scrubbed; a text that is not JSON is
    // scrubbed as a whole.
    std::function<QString(const QString&)> scrubStructuredJson;
    std::function<QString(const QString&)> scrubDiagnosticLog;
    // Values under credential keys redacted, every other text scrubbed.
    std::function<Json(const Json&)> scrubMap;

    static DiagnosticScrubber standard();
};

} // namespace korvel
