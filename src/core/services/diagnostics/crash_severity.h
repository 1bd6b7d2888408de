#pragma once

#include <QString>
#include <optional>

namespace korvel {

// "critical", "high", "medium" or "low" for a crash report, judged from the
// message and the stack trace, ignoring case; the first matching rule wins.
QString classifyCrashSeverity(const QString& message, const std::optional<QString>& stackTrace);

} // namespace korvel
