#include "core/utils/url/validators.h"

#include "core/utils/url/host_match.h"
#include "core/utils/url/safe_uri.h"

#include <QRegularExpression>

namespace korvel {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString& sharePunctuation()
{
    static const QString chars = u".,;:!?)]}>\"'\uFF0C\u3002\uFF1B\uFF1A\uFF01\uFF1F\u3001\uFF09\u300B\u3011\u300D\u300F"_s;
    return chars;
}

// A null QChar means that no pair is counted for this closer. Quotes, full stops and the
// full-width brackets fall in that group, so stripping removes them without a balance check.
QChar openerOf(QChar closer)
{
    switch (closer.unicode()) {
    case ')':
        return QLatin1Char('(');
    case ']':
        return QLatin1Char('[');
    case '}':
        return QLatin1Char('{');
    case '>':
        return QLatin1Char('<');
    default:
        return QChar();
    }
}

// Punctuation a share adds after an address, and the blanks between it and
// the address, so that what is left reads the same when it is pasted alone.
QString stripTrailingSharePunctuation(QString text)
{
    // Punctuation and blanks can alternate, as in "address ) .", so both are taken in one loop
    // until neither is left at the end.
    while (!text.isEmpty() && (sharePunctuation().contains(text.back()) || text.back().isSpace())) {
        const QChar last = text.back();
        const QChar opener = openerOf(last);
        // A closer stays while it has an opener in the text. "a.com/x_(y)" has one of each and
        // keeps its bracket; "a.com/x)" has no opener against one closer and loses it.
        if (!opener.isNull() && text.count(opener) >= text.count(last))
            break;
        text.chop(1);
    }
    return text;
}

QString skipLeadingWrappers(const QString& text)
{
    static const QString wrappers = u"([{<\"'"_s;
    qsizetype i = 0;
    while (i < text.size() && wrappers.contains(text[i]))
        ++i;
    return text.mid(i);
}

bool isIpv4(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        // toInt accepts a sign, so "+1" would count as 1 and "-0" as 0; the text itself is checked
        // for that. An empty part, as in "1..2.3", already fails through ok.
        if (!ok || value < 0 || value > 255 || part.startsWith(QLatin1Char('+')) || part.startsWith(QLatin1Char('-')))
            return false;
    }
    return true;
}

// Judges by shape: the last label of the host must look like a top-level domain, or the host must
// be an IPv4 address. "notes.txt" has that shape too, which is why free text is also put through
// hasEmbeddedUrlSignal.
bool looksLikeSchemeLessUrl(const QString& text)
{
    static const QRegularExpression whitespace(u"\\s"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression tld(u"^(?:[a-z]{2,63}|xn--[a-z0-9-]{2,59})$"_s,
                                        QRegularExpression::CaseInsensitiveOption);
    // Text that already has a scheme must not get a second one in front, and blanks or backslashes
    // point to prose or a Windows path.
    if (!text.contains(QLatin1Char('.')) || text.contains("://"_L1) || text.contains(QLatin1Char('\\'))
        || whitespace.match(text).hasMatch())
        return false;
    const auto uri = Uri::tryParse(u"https://"_s + text);
    if (!uri || uri->host().isEmpty())
        return false;
    const QString& host = uri->host();
    return isIpv4(host) || tld.match(host.section(QLatin1Char('.'), -1)).hasMatch();
}

QString canonicalizeKnownSocialUrl(const QString& url)
{
    static const QRegularExpression digits(u"^[0-9]+$"_s);
    const auto uri = Uri::tryParse(url);
    if (!uri || !hostMatchesDomain(uri->host(), "douyin.com"_L1))
        return url;
    // A Douyin page that shows a video in an overlay names it in modal_id. With modal_id=123 the
    // result is the /video/123 page, whatever the original path was. A value that is not all
    // digits is passed over, and without a match the URL is returned unchanged.
    for (const auto& [key, value] : SafeUriQuery::safeQueryParameters(*uri)) {
        if (key == "modal_id"_L1 && digits.match(value).hasMatch())
            return u"https://www.douyin.com/video/"_s + value;
    }
    return url;
}

bool hasEmbeddedUrlSignal(const QString& candidate)
{
    if (candidate.toLower().startsWith("www."_L1))
        return true;
    const auto uri = Uri::tryParse(u"https://"_s + candidate);
    if (!uri)
        return false;
    if (!uri->path().isEmpty() && uri->path() != "/"_L1)
        return true;
    return uri->hasQuery() || uri->hasFragment() || uri->port().has_value();
}

std::optional<QString> standaloneUrl(const QString& text)
{
    const QString stripped = stripTrailingSharePunctuation(text);
    if (Validators::isDownloadableUrl(stripped))
        return canonicalizeKnownSocialUrl(stripped);
    if (looksLikeSchemeLessUrl(stripped) && Validators::isDownloadableUrl(u"https://"_s + stripped))
        return canonicalizeKnownSocialUrl(u"https://"_s + stripped);
    return std::nullopt;
}

bool hasMediaShapedPath(const Uri& uri)
{
    static const QRegularExpression mediaFile(
        u"\\.(?:mp4|m4v|webm|mkv|mov|avi|flv|mp3|m4a|aac|flac|wav|ogg|opus|m3u8|mpd)$"_s,
        QRegularExpression::CaseInsensitiveOption);
    static const QStringList words{u"video"_s, u"videos"_s, u"watch"_s, u"reel"_s, u"reels"_s,
                                   u"clip"_s,  u"clips"_s,  u"embed"_s, u"v"_s};
    QStringList segments;
    try {
        // Splitting the path can throw UriFormatError. It is caught here because the public
        // callers promise not to throw.
        segments = uri.pathSegments();
    } catch (const UriFormatError&) {
        return false;
    }
    // Doubled and trailing slashes give empty segments. Without this, "/video/" would seem to have
    // something after "video".
    segments.removeAll(QString());
    if (segments.isEmpty())
        return false;
    if (mediaFile.match(segments.last()).hasMatch())
        return true;
    // A word counts only when another segment follows it: "/video/123" matches, "/video" does not.
    // A final "watch" is the exception, since its video is named in the query, as in "/watch?v=1".
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString segment = segments[i].toLower();
        const bool last = i == segments.size() - 1;
        if (!last && words.contains(segment))
            return true;
        if (last && segment == "watch"_L1 && uri.hasQuery())
            return true;
    }
    return false;
}

} // namespace

namespace Validators {

bool isValidUrl(const QString& text)
{
    if (text.isEmpty())
        return false;
    const auto uri = Uri::tryParse(text);
    return uri && (uri->scheme() == "http"_L1 || uri->scheme() == "https"_L1);
}

bool isDownloadableUrl(const QString& text)
{
    if (!isValidUrl(text))
        return false;
    // Dereferenced below without a test, because isValidUrl has just parsed the same text
    // successfully.
    const auto uri = Uri::tryParse(text);
    return uri->hasAuthority() && !uri->host().isEmpty();
}

QString normalizeDownloadableInput(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (const auto url = standaloneUrl(trimmed))
        return *url;
    // Only a single hit replaces the input. With none or several there is no one address to
    // choose, so the trimmed text goes back whole.
    const QStringList urls = extractDownloadableUrls(trimmed);
    return urls.size() == 1 ? urls.first() : trimmed;
}

// Works in two passes: addresses with a scheme first, then single words without one. Hits of the
// second pass are therefore appended after all hits of the first, and duplicates are kept.
QStringList extractDownloadableUrls(const QString& text)
{
    static const QRegularExpression embedded(u"https?://[^\\s]+"_s, QRegularExpression::CaseInsensitiveOption
                                                                         | QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression whitespaceRun(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QStringList urls;
    auto it = embedded.globalMatch(text);
    while (it.hasNext()) {
        const QString stripped = stripTrailingSharePunctuation(it.next().captured());
        if (isDownloadableUrl(stripped))
            urls.append(canonicalizeKnownSocialUrl(stripped));
    }
    for (const QString& token : text.split(whitespaceRun, Qt::SkipEmptyParts)) {
        // The first pass has already looked at words with a scheme; taking them again would list
        // them twice.
        if (token.contains("://"_L1))
            continue;
        // Stripping runs on both sides of the unwrapping because it counts brackets. In
        // "(a.com/x)" the closer is balanced and survives the first strip; once the opener is
        // skipped it has no partner, and the second strip removes it.
        const QString candidate = skipLeadingWrappers(stripTrailingSharePunctuation(token));
        const QString stripped = stripTrailingSharePunctuation(candidate);
        std::optional<QString> url;
        if (isDownloadableUrl(stripped))
            url = canonicalizeKnownSocialUrl(stripped);
        else if (looksLikeSchemeLessUrl(stripped) && isDownloadableUrl(u"https://"_s + stripped))
            url = canonicalizeKnownSocialUrl(u"https://"_s + stripped);
        if (url && hasEmbeddedUrlSignal(candidate))
            urls.append(*url);
    }
    return urls;
}

bool isLikelyMediaUrl(const QString& text)
{
    if (!isDownloadableUrl(text))
        return false;
    const auto uri = Uri::tryParse(text);
    return isKnownMediaSiteHost(uri->host()) || hasMediaShapedPath(*uri);
}

bool isValidPath(const QString& text)
{
    // The device prefix and the drive contain "?" and ":", which are reserved elsewhere, so they
    // are cut off before the test. They go in this order because a drive may follow the prefix:
    // "\\?\C:\a" becomes "C:\a", then "a".
    static const QRegularExpression specialPrefix(u"^\\\\\\\\[?.]\\\\"_s);
    static const QRegularExpression drivePrefix(u"^[a-zA-Z]:[\\\\/]"_s);
    static const QRegularExpression reserved(u"[<>:\"|?*\\x00-\\x1F]"_s);
    if (text.isEmpty() || text.contains(QChar(0)))
        return false;
    QString rest = text;
    if (specialPrefix.match(rest).hasMatch())
        rest = rest.mid(4);
    if (drivePrefix.match(rest).hasMatch())
        rest = rest.mid(3);
    return !reserved.match(rest).hasMatch();
}

bool isValidEmail(const QString& text)
{
    static const QRegularExpression email(u"^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"_s);
    return !text.isEmpty() && email.match(text).hasMatch();
}

} // namespace Validators

} // namespace korvel
