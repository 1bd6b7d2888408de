#pragma once

#include <QString>

namespace korvel::test {

// What a sanitized app printed into `log` about a fault of its own (an
// AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer report),
// from its first line on; empty when the log holds none. The app under a
// plain build prints none, so the roads check it always.
QString sanitizerReportIn(const QString& log);

} // namespace korvel::test
