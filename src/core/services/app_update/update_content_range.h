#pragma once

#include <QString>
#include <optional>

namespace korvel {

// "bytes <start>-<end>/<total>" of a partial response; none for any other form.
struct UpdateContentRange {
    qint64 start = 0;
    qint64 end = 0;
    qint64 total = 0;

    static std::optional<UpdateContentRange> parse(const QString& header);
};

} // namespace korvel
