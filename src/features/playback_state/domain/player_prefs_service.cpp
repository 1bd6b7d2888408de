#include "features/playback_state/domain/player_prefs_service.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/storage/preferences/preference_store.h"
#include "core/utils/json_fields.h"
#include "core/utils/url/safe_uri.h"

#include <QCryptographicHash>
#include <stdexcept>

namespace korvel {

namespace {

bool isTrackingParameter(const QString& name)
{
    static const QStringList names{"utm_source", "utm_medium", "utm_campaign", "utm_term", "utm_content", "utm_id",
                                   "si",         "pp",         "feature",      "fbclid",   "gclid",       "igshid",
                                   "ref"};
    return names.contains(name) || name.startsWith(QLatin1String("utm_"));
}

PlayerPrefs decodePrefs(const QString& text)
{
    const Json json = parseJsonLenient(text.toUtf8());
    if (!json.is_object())
        throw std::runtime_error("not a JSON object");
    // A null number is corrupt, a null track is no track.
    constexpr JsonNull number = JsonNull::wrongType;
    PlayerPrefs prefs;
    prefs.speed = JsonFields::optionalNumber(json, "speed", number).value_or(prefs.speed);
    prefs.volume = JsonFields::optionalNumber(json, "volume", number).value_or(prefs.volume);
    prefs.subtitleTrackId = JsonFields::optionalText(json, "subtitleTrackId");
    prefs.audioTrackId = JsonFields::optionalText(json, "audioTrackId");
    prefs.subtitleFontSize =
        JsonFields::optionalNumber(json, "subtitleFontSize", number).value_or(prefs.subtitleFontSize);
    prefs.subtitleDelayMs = JsonFields::optionalInteger(json, "subtitleDelay", number).value_or(prefs.subtitleDelayMs);
    return prefs;
}

QString encodePrefs(const PlayerPrefs& prefs)
{
    Json json = Json::object();
    json["speed"] = prefs.speed;
    json["volume"] = prefs.volume;
    if (prefs.subtitleTrackId)
        json["subtitleTrackId"] = prefs.subtitleTrackId->toStdString();
    if (prefs.audioTrackId)
        json["audioTrackId"] = prefs.audioTrackId->toStdString();
    json["subtitleFontSize"] = prefs.subtitleFontSize;
    json["subtitleDelay"] = prefs.subtitleDelayMs;
    return toQString(json.dump());
}


} // namespace

QString canonicalSourceUrl(const QString& url)
{
    const std::optional<Uri> uri = Uri::tryParse(url);
    if (!uri || uri->scheme().isEmpty() || !SafeUriQuery::hasReadableQuery(*uri))
        return url;
    QueryMap kept;
    bool dropped = false;
    for (const auto& [name, value] : SafeUriQuery::safeQueryParameters(*uri)) {
        if (isTrackingParameter(name))
            dropped = true;
        else
            kept.append({name, value});
    }
    if (!dropped)
        return url;
    if (kept.isEmpty())
        return url.left(url.indexOf(QLatin1Char('?')));
    return uri->withQuery(Uri::buildQuery(kept)).toString();
}

QString playerPrefsKey(const QString& sourceUrl)
{
    const QByteArray digest = QCryptographicHash::hash(canonicalSourceUrl(sourceUrl).toUtf8(), QCryptographicHash::Sha1);
    return QStringLiteral("player_prefs_") + QString::fromLatin1(digest.toHex());
}

PlayerPrefsService::PlayerPrefsService(std::shared_ptr<PreferenceStore> preferences)
    : m_preferences(std::move(preferences))
{
}

QCoro::Task<std::optional<PlayerPrefs>> PlayerPrefsService::getPrefs(QString sourceUrl)
{
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    const QString key = playerPrefsKey(sourceUrl);
    if (!preferences->containsKey(key))
        co_return std::nullopt;
    QString error;
    try {
        const std::optional<QString> text = preferences->getString(key);
        if (!text)
            co_return std::nullopt;
        co_return decodePrefs(*text);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    appLogger().debug(QStringLiteral("PlayerPrefsService: corrupt prefs for ") + sourceUrl +
                      QStringLiteral(" \u2014 clearing: ") + error);
    auto removing = preferences->remove(key);
    co_await std::move(removing);
    co_return std::nullopt;
}

QCoro::Task<> PlayerPrefsService::savePrefs(QString sourceUrl, PlayerPrefs prefs)
{
    const std::shared_ptr<PreferenceStore> preferences = m_preferences;
    QString error;
    try {
        auto writing = preferences->setString(playerPrefsKey(sourceUrl), encodePrefs(prefs));
        if (co_await std::move(writing))
            co_return;
        error = QStringLiteral("the store refused the write");
    } catch (...) {
        error = errorText(std::current_exception());
    }
    appLogger().debug(QStringLiteral("PlayerPrefsService: failed to save prefs for ") + sourceUrl +
                      QStringLiteral(": ") + error);
}


} // namespace korvel
