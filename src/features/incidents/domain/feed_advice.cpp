/*
 * Reads the advice list out of the incident feed and picks the entry that applies to this app.
 * parseFeedAdvice turns the JSON into entries through FeedAdvice::tryParse, and publishedAdvice
 * then searches them by platform, error code, known id and minimum version. Parsing checks only
 * the shape of an entry; whether its id is known is decided at lookup.
 */
#include "features/incidents/domain/feed_advice.h"

#include "core/update/app_version.h"
#include "core/utils/json_fields.h"
#include "features/support/domain/incident_rules.h"

#include <QSet>

namespace korvel {

namespace {

// The default advice ids of the download error codes, and the two the feed
// may name besides.
bool isKnownAdvice(const QString& id)
{
    // An entry with an id outside this set is passed over at lookup, so a later entry for the same
    // error can still apply.
    static const QSet<QString> known{
        "networkOffline", "networkTimeout", "serverError", "connectionRefused", "sslError", "videoNotFound",
        "extractorOutdated", "geoRestricted", "loginRequired", "membershipRequired", "ageRestricted",
        "formatUnavailable", "rateLimited", "circuitBreakerOpen", "botWall", "accessDenied", "contentUnavailable",
        "ytdlpBinaryMissing", "binaryNotAvailable", "ffmpegError", "jsRuntimeUnavailable", "cookieDbLocked",
        "diskFull", "permissionDenied", "pathNotFound", "unknown", "macPythonCertificates", "tlsIntercepted"};
    return known.contains(id);
}

} // namespace

std::optional<FeedAdvice> FeedAdvice::tryParse(const Json& json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto platform = JsonLenient::nonEmptyText(json, "platform");
    const auto code = JsonLenient::nonEmptyText(json, "error_code");
    const auto id = JsonLenient::nonEmptyText(json, "advice_id");
    if (!platform || !code || !id)
        return std::nullopt;
    // Stays empty when the field is absent or not a string, and an empty minimum admits every app
    // version.
    QString minimum;
    const auto found = json.find("min_app_version");
    if (found != json.end() && found->is_string())
        minimum = QString::fromStdString(found->get<std::string>()).trimmed();
    return FeedAdvice{*platform, *code, *id, minimum};
}

QList<FeedAdvice> parseFeedAdvice(const Json& feed)
{
    QList<FeedAdvice> advice;
    if (!feed.is_object())
        return advice;
    const auto list = feed.find("advice");
    if (list == feed.end() || !list->is_array())
        return advice;
    // An unreadable item is skipped on its own and the rest keep their order, which the lookup
    // depends on.
    for (const Json& item : *list) {
        if (auto parsed = FeedAdvice::tryParse(item))
            advice.append(*parsed);
    }
    return advice;
}

std::optional<FeedAdvice> publishedAdvice(const QList<FeedAdvice>& advice, const QString& appVersion,
                                          const QString& errorCode)
{
    // The first match wins, so list order is priority. With app version 2.0, an entry that needs
    // 2.1 is passed over and a following one without a minimum is returned.
    for (const FeedAdvice& item : advice) {
        if (item.platform == QLatin1String(kIncidentPlatform) && item.errorCode == errorCode
            && isKnownAdvice(item.adviceId)
            && (item.minAppVersion.isEmpty() || compareAppVersions(appVersion, item.minAppVersion) >= 0))
            return item;
    }
    return std::nullopt;
}

} // namespace korvel
