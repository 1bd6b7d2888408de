/*
 * Turns a website link into a request in one pass: fromUri collects the "url" and "quality"
 * values, fingerprints them as they came, parses the quality and checks the address. Nothing here
 * fails on bad input; a bad address becomes an error and an unknown quality becomes a mode.
 */
#include "core/services/uri_scheme/website_download_deep_link.h"

#include "core/utils/url/safe_uri.h"
#include "core/utils/url/validators.h"

#include <QRegularExpression>

namespace korvel {
namespace {

// Keeps a missing key (no value) apart from a key that is present, which encodeValues writes
// differently.
std::optional<QStringList> valuesOf(const QueryMapAll& query, const QString& key)
{
    for (const auto& [name, values] : query)
        if (name == key)
            return values;
    return std::nullopt;
}

// "-" for a missing key, else each value as "<length>:<value>", joined by "|".
QString encodeValues(const std::optional<QStringList>& values)
{
    if (!values)
        return QStringLiteral("-");
    // The length prefix keeps different lists apart: "a" and "b" give "1:a|1:b", while the single
    // value "a|1:b" gives "5:a|1:b".
    QStringList parts;
    for (const QString& value : *values)
        parts.append(QString::number(value.size()) + QLatin1Char(':') + value);
    return parts.join(QLatin1Char('|'));
}

std::optional<int> namedHeight(const QString& key)
{
    if (key == QLatin1String("4k") || key == QLatin1String("uhd") || key == QLatin1String("4k_max"))
        return 2160;
    if (key == QLatin1String("8k") || key == QLatin1String("8k_max"))
        return 4320;
    if (key == QLatin1String("1080p_mp4"))
        return 1080;
    if (key == QLatin1String("720p_compact"))
        return 720;
    return std::nullopt;
}

} // namespace

WebsiteDownloadQuality WebsiteDownloadQuality::parse(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return {};
    const QString trimmed = text->trimmed();
    // Case and inner spaces do not count for matching, so "Best Available" is found as
    // "bestavailable"; the result still carries the text as it was written.
    const QString key = trimmed.toLower().remove(QLatin1Char(' '));
    if (key == QLatin1String("auto") || key == QLatin1String("default") || key == QLatin1String("recommended"))
        return {};
    static const QStringList best = {QStringLiteral("best"),    QStringLiteral("bestavailable"),
                                     QStringLiteral("best_available"), QStringLiteral("highest"),
                                     QStringLiteral("max"),     QStringLiteral("original"),
                                     QStringLiteral("auto_highest")};
    if (best.contains(key))
        return {WebsiteDownloadQualityMode::bestAvailable, trimmed, std::nullopt};
    if (const auto height = namedHeight(key))
        return {WebsiteDownloadQualityMode::resolution, trimmed, height};
    static const QRegularExpression pattern(
        QStringLiteral("^(?:video[-_])?(\\d{3,4})p?(?:[-_](?:mp4|webm|mkv|compact))?$"));
    // "video-1440p-webm" captures 1440. "99p" has too few digits to match, and "100p" matches but
    // falls below 144, so both end as unsupported.
    const auto match = pattern.match(key);
    if (match.hasMatch()) {
        const int height = match.captured(1).toInt();
        if (height >= 144 && height <= 8640)
            return {WebsiteDownloadQualityMode::resolution, trimmed, height};
    }
    return {WebsiteDownloadQualityMode::unsupported, trimmed, std::nullopt};
}

WebsiteDownloadDeepLinkRequest WebsiteDownloadDeepLinkRequest::fromUri(const Uri& uri)
{
    const QueryMapAll query = SafeUriQuery::safeQueryParametersAll(uri);
    const auto urls = valuesOf(query, QStringLiteral("url"));
    const auto qualities = valuesOf(query, QStringLiteral("quality"));

    std::optional<QString> url;
    // Two "url" values are ambiguous, so neither is used and the request carries invalidUrl.
    if (urls && urls->size() == 1)
        url = urls->first();
    // Repeated qualities are joined, so "720p" and "1080p" become "720p,1080p", which parse
    // reports as unsupported rather than choosing one.
    std::optional<QString> qualityText;
    if (qualities && !qualities->isEmpty())
        qualityText = qualities->join(QLatin1Char(','));

    WebsiteDownloadDeepLinkRequest request;
    // Built from the raw values before any check, so repeats of an invalid link are recognised
    // too. A lone url "a" gives "url=1:a;quality=-".
    request.fingerprint = QStringLiteral("url=") + encodeValues(urls) + QStringLiteral(";quality=")
                          + encodeValues(qualities);
    request.quality = WebsiteDownloadQuality::parse(qualityText);
    if (url && Validators::isDownloadableUrl(*url))
        request.url = url;
    else
        request.error = WebsiteDownloadDeepLinkError::invalidUrl;
    return request;
}

} // namespace korvel
