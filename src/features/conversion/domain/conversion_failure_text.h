#pragma once

#include <QString>
#include <functional>

namespace korvel {

// The message with the paths of user files and command lines removed, so
// that a folder named "killed" never reads as a killed process.
QString conversionMessageWithoutPaths(const QString& message);
// The tool failed to start at all.
bool isConversionEngineStartFailure(const QString& message);
// The text a failed job stores for an engine message. `diskFull` recognises
// the diagnostics of a full disk.
QString sanitizeConversionError(const QString& message, const std::function<bool(const QString&)>& diskFull);

} // namespace korvel
