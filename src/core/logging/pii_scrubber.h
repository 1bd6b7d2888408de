#pragma once

#include <QString>

class QUrl;

namespace korvel {

// The text with personal data and secrets replaced by fixed tokens
// ("[AUTH_REDACTED]", "[EMAIL_REDACTED]", "[URL_REDACTED]", "[PATH_REDACTED]",
// "[MEDIA_REDACTED]", ...), so a report keeps the shape of what happened
// without showing whose data it was. The rows of the pattern table run in
// order; later rows see the tokens of earlier ones.
QString scrubString(const QString& text);

// Each line of a log scrubbed on its own; no pattern spans two lines.
QString scrubDiagnosticLog(const QString& text);

// Scheme, host, an explicit port and the path with identifiers, e-mail
// addresses, API keys and long opaque tokens in its segments replaced by
// "{id}", "{email}", "{api_key}" and "{token}". Query, fragment and user
// information are never written.
QString scrubHttpUrl(const QUrl& url);

// Whether the text holds an API key, a web token or an e-mail address that
// the user may have pasted by mistake.
bool containsPastedSecret(const QString& text);
// The text without them, runs of blanks folded into one, trimmed.
QString removePastedSecrets(const QString& text);

} // namespace korvel
