#include "core/logging/pii_scrubber.h"

#include <QRegularExpression>
#include <array>

namespace korvel {

namespace {
struct ScrubPattern {
    QRegularExpression pattern;
    QString replacement;
};

// Applied in this order: credentials inside URLs go before e-mail addresses,
// which they resemble.
const std::array<ScrubPattern, 6>& scrubPatterns()
{
    static const auto options = QRegularExpression::CaseInsensitiveOption;
    static const std::array<ScrubPattern, 6> patterns{{
        {QRegularExpression(QStringLiteral("\\b([a-z][a-z0-9+.-]*://)[^/\\s@]+@")), QStringLiteral("\\1[REDACTED]@")},
        {QRegularExpression(QStringLiteral("([?&](?:access_token|api_key|apikey|auth|code|key|password|pass|secret|session|"
                                           "sessionid|sid|sig|signature|token)=)[^&#\\s]+"),
                            options),
         QStringLiteral("\\1[REDACTED]")},
        {QRegularExpression(QStringLiteral("\\b(bearer|basic)(\\s+)[a-z0-9._~+/=-]{8,}"), options),
         QStringLiteral("\\1\\2[REDACTED]")},
        {QRegularExpression(QStringLiteral("[a-z0-9._%+-]+@[a-z0-9-]+(?:\\.[a-z0-9-]+)*\\.[a-z]{2,}"), options),
         QStringLiteral("[EMAIL]")},
        {QRegularExpression(QStringLiteral("((?:^|[\\s\"'=(:])(?:/home|/Users|[a-z]:[\\\\/]Users)[\\\\/])[^\\\\/\\s\"']+"),
                            options),
         QStringLiteral("\\1[USER]")},
        {QRegularExpression(QStringLiteral("(?<![\\d.])(?:\\d{1,3}\\.){3}\\d{1,3}(?![\\d.])")), QStringLiteral("[IP]")},
    }};
    return patterns;
}
} // namespace

QString scrubString(const QString& text)
{
    QString scrubbed = text;
    for (const ScrubPattern& entry : scrubPatterns())
        scrubbed.replace(entry.pattern, entry.replacement);
    return scrubbed;
}

} // namespace korvel
