#pragma once

#include "features/download_model/domain/entities/domain_errors.h"

#include <QString>
#include <optional>

namespace korvel {

struct ProcessResult;

// How a failed tool run of the media output is worded.
class ToolRunFailure final {
public:
    static inline const QString kDiskFullText =
        QStringLiteral("Disk full. Free up space on the output or temporary drive, then Retry. Conversion "
                       "will restart from the "
                       "original input.");

    // The error of a run that ended with a non-zero exit code; never throws it.
    static StateError of(const QString& label, const ProcessResult& result);
    // The last two non-empty lines joined with " | ", cut to 240 characters.
    static std::optional<QString> stderrTail(const QString& text);
    static bool isDiskFull(const StateError& error) { return error.message() == kDiskFullText; }
};

} // namespace korvel
