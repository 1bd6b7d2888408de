#pragma once

#include <QString>

namespace korvel {

// The text with personal data and secrets replaced by fixed tokens
// ("[AUTH_REDACTED]", "[EMAIL_REDACTED]", "[URL_REDACTED]", "[PATH_REDACTED]",
// "[MEDIA_REDACTED]", ...), so a report keeps the shape of what happened
// without showing whose data it was. The rows of the pattern table run in
// order; later rows see the tokens of earlier ones.
QString scrubString(const QString& text);

} // namespace korvel
