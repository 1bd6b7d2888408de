#include "features/browser/data/direct_file_request.h"

#include "core/utils/files/file_utils.h"
#include "core/utils/json_fields.h"
#include "core/utils/url/uri.h"
#include "features/browser/data/download_inbox_credentials.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace korvel::browser::DirectFileRequest {

namespace {

struct MediaExtensions {
    DirectMediaType type;
    QStringList extensions;
};

const std::vector<MediaExtensions>& mediaTables() {
    static const std::vector<MediaExtensions> tables{
        {DirectMediaType::image, {".jpg", ".jpeg", ".png", ".webp", ".avif", ".gif", ".tif", ".tiff"}},
        {DirectMediaType::subtitle, {".srt", ".vtt", ".ass", ".ssa", ".ttml", ".dfxp", ".sub"}},
        {DirectMediaType::audio,
         {".mp3", ".m4a", ".aac", ".ac3", ".aif", ".aiff", ".ogg", ".oga", ".opus", ".ra", ".wav", ".weba",
          ".wma", ".flac"}},
        {DirectMediaType::video, {".mp4", ".3g2",  ".3gp", ".3gpp", ".asf",  ".webm", ".mkv",  ".mov",
                                  ".avi", ".divx", ".f4v", ".flv",  ".m2ts", ".m4v",  ".mpeg", ".mpg",
                                  ".mts", ".ogv",  ".qt",  ".rm",   ".rmvb", ".ts",   ".vob",  ".wmv"}},
    };
    return tables;
}

// The text from the last dot of the final component on, dot included; a
// leading dot does not count. Empty without one.
QString extensionOf(const QString& name) {
    const QString last = name.section(u'/', -1);
    const qsizetype dot = last.lastIndexOf(u'.');
    return dot > 0 ? last.mid(dot) : QString();
}

bool pathMatches(const QString& cookiePath, const QString& requestPath) {
    if (cookiePath == QLatin1String("/") || cookiePath == requestPath)
        return true;
    if (!requestPath.startsWith(cookiePath))
        return false;
    return cookiePath.endsWith(u'/') || requestPath.at(cookiePath.size()) == u'/';
}

bool hasAny(const QString& text, QStringView characters) {
    for (const QChar c : characters)
        if (text.contains(c))
            return true;
    return false;
}

// The raw authority, so that an empty user information ("https://@host")
// is seen as well.
QString authorityOf(const QString& text) {
    const qsizetype start = text.indexOf(QLatin1String("//"));
    if (start < 0)
        return {};
    static const QRegularExpression end(QStringLiteral("[/?#]"));
    const qsizetype stop = text.indexOf(end, start + 2);
    return text.mid(start + 2, stop < 0 ? -1 : stop - start - 2);
}

bool isExpired(const Json& cookie, qint64 nowSeconds) {
    const auto expiry = cookie.find("expirationDate");
    if (expiry == cookie.end() || !expiry->is_number())
        return false;
    const double at = expiry->get<double>();
    return at > 0 && std::isfinite(at) && std::floor(at) <= double(nowSeconds);
}

} // namespace

bool isSafeDirectUrl(const QString& text) {
    const std::optional<Uri> uri = Uri::tryParse(text);
    return uri && (uri->scheme() == QLatin1String("http") || uri->scheme() == QLatin1String("https")) &&
           !uri->host().isEmpty() && uri->userInfo().isEmpty() && !authorityOf(text).contains(u'@') &&
           !uri->hasFragment();
}

std::optional<DirectMediaType> directMediaTypeForFilename(const QString& name) {
    const QString extension = extensionOf(name).toLower();
    if (extension.isEmpty())
        return std::nullopt;
    for (const MediaExtensions& table : mediaTables())
        if (table.extensions.contains(extension))
            return table.type;
    return std::nullopt;
}

QString directFilenameForPayload(const Json& payload) {
    QString name = JsonFields::textOr(payload, "filename").trimmed();
    if (name.isEmpty())
        name = JsonFields::textOr(payload, "title").trimmed();
    if (name.isEmpty() || extensionOf(name).isEmpty()) {
        const std::optional<Uri> uri = Uri::tryParse(JsonFields::textOr(payload, "url").trimmed());
        QStringList segments;
        if (uri) {
            try {
                segments = uri->pathSegments();
            } catch (...) {
                // A path escape that is not UTF-8 names nothing.
            }
        }
        segments.removeAll(QString());
        if (!segments.isEmpty())
            name = segments.last();
    }
    static const QRegularExpression shortExtension(QStringLiteral("^\\.[A-Za-z0-9]{1,8}$"));
    const QString extension = extensionOf(name);
    if (!extension.isEmpty() && shortExtension.match(extension).hasMatch())
        return FileUtils::sanitizeFilename(name.chopped(extension.size())) + extension;
    return FileUtils::sanitizeFilename(name);
}

std::optional<QString> directCookieHeaderForUrl(const Json& cookies, const QString& url, Instant now) {
    const std::optional<Uri> uri = Uri::tryParse(url);
    if (!cookies.is_array() || cookies.empty() || !uri || uri->host().isEmpty())
        return std::nullopt;
    const QString host = uri->host().toLower();
    const QString requestPath = uri->path().isEmpty() ? QStringLiteral("/") : uri->path();
    const bool https = uri->scheme() == QLatin1String("https");
    const qint64 nowSeconds = toSecondsSinceEpoch(now);
    QStringList pairs;
    for (const Json& cookie : cookies) {
        if (!cookie.is_object())
            continue;
        const QString name = DownloadInboxCredentials::cookieText(cookie, "name");
        const QString value = DownloadInboxCredentials::cookieText(cookie, "value");
        const QString domain = DownloadInboxCredentials::cookieText(cookie, "domain").trimmed().toLower();
        const bool domainCookie = domain.startsWith(u'.');
        QString matchDomain = domain;
        while (matchDomain.startsWith(u'.'))
            matchDomain.remove(0, 1);
        const auto pathMember = cookie.find("path");
        const QString path = pathMember == cookie.end()
                                 ? QStringLiteral("/")
                                 : DownloadInboxCredentials::cookieText(cookie, "path");
        const bool hostMatches =
            domainCookie ? (host == matchDomain || host.endsWith(u'.' + matchDomain)) : host == matchDomain;
        const bool secureOnly = DownloadInboxCredentials::cookieFlag(cookie, "secure");
        if (name.isEmpty() || hasAny(name, QStringView(u"\r\n;=\0", 5)) ||
            hasAny(value, QStringView(u"\r\n;\0", 4)) || matchDomain.isEmpty() || !hostMatches ||
            !path.startsWith(u'/') || !pathMatches(path, requestPath) || (secureOnly && !https) ||
            isExpired(cookie, nowSeconds))
            continue;
        pairs << name + u'=' + value;
    }
    if (pairs.isEmpty())
        return std::nullopt;
    return pairs.join(QStringLiteral("; "));
}

} // namespace korvel::browser::DirectFileRequest
