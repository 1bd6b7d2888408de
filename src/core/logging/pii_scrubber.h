#pragma once

#include <QString>

namespace korvel {

// The text with personal data and secrets replaced by placeholders: URL
// credentials, secret query values and authorisation tokens by "[REDACTED]",
// e-mail addresses by "[EMAIL]", the user's name in home folder paths by
// "[USER]" and IPv4 addresses by "[IP]".
QString scrubString(const QString& text);

} // namespace korvel
