#pragma once

#include <QString>

namespace korvel {

// The text a failed job stores for an engine message.
QString sanitizeConversionError(const QString& message);

} // namespace korvel
