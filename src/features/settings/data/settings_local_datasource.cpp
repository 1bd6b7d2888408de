#include "features/settings/data/settings_local_datasource.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/storage/preferences/refusal_safe_preferences.h"
#include "features/settings/data/proxy_credentials.h"
#include "features/settings/domain/proxy_url.h"
#include "features/settings/domain/settings_catalog.h"

#include <QRegularExpression>

namespace korvel {

namespace K = Settings;

namespace {
const QStringList& supportedLanguageCodes() {
    static const QStringList codes{QStringLiteral("en"), QStringLiteral("vi"), QStringLiteral("es"),
                                   QStringLiteral("pt"), QStringLiteral("ja"), QStringLiteral("ar"),
                                   QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("hi"),
                                   QStringLiteral("id"), QStringLiteral("ko"), QStringLiteral("ru"),
                                   QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("zh")};
    return codes;
}

template <class V> OptionalPreference held(std::optional<V> value) {
    return value ? OptionalPreference(PreferenceValue(std::move(*value))) : std::nullopt;
}

QStringList withoutPasswords(const QStringList& urls) {
    QStringList result;
    for (const QString& url : urls)
        result.append(splitProxyPassword(url).withoutPassword);
    return result;
}
} // namespace

SettingsLocalDatasource::SettingsLocalDatasource(std::shared_ptr<RefusalSafePreferences> prefs,
                                                 std::shared_ptr<SecretStore> secrets)
    : m_prefs(std::move(prefs))
    , m_proxyCredentials(std::make_shared<ProxyCredentials>(std::move(secrets))) {}

SettingsLocalDatasource::~SettingsLocalDatasource() = default;

template <class T>
std::optional<T> SettingsLocalDatasource::lenient(
    const QString& key, std::optional<T> (RefusalSafePreferences::*read)(const QString&) const) const {
    try {
        return ((*m_prefs).*read)(key);
    } catch (const PreferenceTypeException&) {
        // One mistyped value must not cost the user every other setting.
        appLogger().warning(QStringLiteral("Setting \"") + key +
                            QStringLiteral("\" holds a value of another type; its default is used"));
        return std::nullopt;
    }
}

std::optional<QString> SettingsLocalDatasource::storedText(const QString& key) const {
    return lenient<QString>(key, &RefusalSafePreferences::getString);
}

std::optional<bool> SettingsLocalDatasource::storedBool(const QString& key) const {
    return lenient<bool>(key, &RefusalSafePreferences::getBool);
}

std::optional<qint64> SettingsLocalDatasource::storedInt(const QString& key) const {
    return lenient<qint64>(key, &RefusalSafePreferences::getInt);
}

std::optional<QStringList> SettingsLocalDatasource::storedList(const QString& key) const {
    return lenient<QStringList>(key, &RefusalSafePreferences::getStringList);
}

PlatformPreferenceMap SettingsLocalDatasource::getPlatformPreferences() const {
    PlatformPreferenceMap map;
    const auto text = storedText(K::platformPreferences);
    if (!text || text->isEmpty())
        return map;
    const Json json = parseJsonLenient(text->toUtf8());
    if (!json.is_object()) {
        appLogger().warning(QStringLiteral("Saved platform preferences are unreadable; none are applied"));
        return map;
    }
    for (const auto& [name, value] : json.items()) {
        try {
            PlatformQualityPreference preference = PlatformQualityPreference::fromJson(value);
            const VideoPlatform platform = VideoPlatformX::fromDbString(toQString(name));
            auto existing =
                std::find_if(map.begin(), map.end(), [&](const auto& e) { return e.first == platform; });
            if (existing != map.end())
                existing->second = std::move(preference);
            else
                map.emplace_back(platform, std::move(preference));
        } catch (const std::exception& error) {
            appLogger().warning(QStringLiteral("Skipped the unreadable saved preference of \"") +
                                toQString(name) + QStringLiteral("\": ") + QString::fromUtf8(error.what()));
        }
    }
    return map;
}

DownloadEngine SettingsLocalDatasource::getDownloadEngine() const {
    // Read for its type check only: the engine is fixed.
    storedText(K::downloadEngine);
    return DownloadEngine::ytdlpOnly;
}

std::optional<QString> SettingsLocalDatasource::uiLanguageCode() const {
    const auto locale = storedText(K::locale);
    if (!locale || locale->isEmpty())
        return std::nullopt;
    static const QRegularExpression separator(QStringLiteral("[_-]"));
    const QString code = locale->split(separator).first().trimmed().toLower();
    if (!supportedLanguageCodes().contains(code))
        return std::nullopt;
    return code;
}

QStringList SettingsLocalDatasource::getSubtitlesLanguages() const {
    if (const auto stored = storedList(K::subtitlesLanguages))
        return *stored;
    return {uiLanguageCode().value_or(QStringLiteral("en"))};
}

std::optional<QString> SettingsLocalDatasource::getProxyUrl() const {
    const auto normalized = normalizeProxyUrl(storedText(K::proxyUrl));
    if (!normalized)
        return std::nullopt;
    return m_proxyCredentials->complete(*normalized);
}

QString SettingsLocalDatasource::getDownloadsViewMode() const {
    const QString mode = storedText(K::downloadsViewMode).value_or(QString());
    if (mode == QLatin1String("list") || mode == QLatin1String("compact") || mode == QLatin1String("grid"))
        return mode;
    return QStringLiteral("list");
}

QStringList SettingsLocalDatasource::getProxyList() const {
    QStringList result;
    const QString stored = storedText(K::proxyList).value_or(QString());
    for (const QString& line : stored.split(QLatin1Char('\n')))
        if (const auto normalized = normalizeProxyUrl(line))
            result.append(m_proxyCredentials->complete(*normalized));
    return result;
}

bool SettingsLocalDatasource::getSystemPipEnabled() const {
    if (const auto current = storedBool(K::systemPipEnabled))
        return *current;
    return read(K::olderSystemPipEnabled);
}

int SettingsLocalDatasource::quietHoursMinute(const QString& minutesKey, const QString& hourKey,
                                              int absentHour) const {
    qint64 minute = 0;
    if (const auto stored = storedInt(minutesKey))
        minute = *stored;
    else
        minute = std::clamp<qint64>(storedInt(hourKey).value_or(absentHour), 0, 23) * 60;
    return int(std::clamp<qint64>(minute, 0, 1439));
}

int SettingsLocalDatasource::getQuietHoursStart() const {
    return quietHoursMinute(K::quietHoursStart, K::quietHoursStartHour, 22);
}

int SettingsLocalDatasource::getQuietHoursEnd() const {
    return quietHoursMinute(K::quietHoursEnd, K::quietHoursEndHour, 7);
}

QCoro::Task<bool> SettingsLocalDatasource::savePlatformPreference(VideoPlatform platform,
                                                                  PlatformQualityPreference preference) {
    // Rewrites the stored object member by member, so entries this version
    // cannot read stay as they are.
    Json stored = Json::object();
    const auto text = storedText(K::platformPreferences);
    if (text && !text->isEmpty()) {
        const Json parsed = parseJsonLenient(text->toUtf8());
        if (parsed.is_object())
            stored = parsed;
        else
            appLogger().warning(QStringLiteral("Replacing unreadable saved platform preferences"));
    }
    stored[toStdString(name(platform))] = preference.toJson();
    co_return co_await save(K::platformPreferences, toQString(stored.dump()));
}

QStringList SettingsLocalDatasource::storedProxyUrls(const RefusalSafePreferences& prefs) {
    QStringList urls;
    if (const auto url = prefs.get(K::proxyUrl); url && std::holds_alternative<QString>(*url))
        urls.append(std::get<QString>(*url));
    if (const auto list = prefs.get(K::proxyList); list && std::holds_alternative<QString>(*list))
        urls += std::get<QString>(*list).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return urls;
}

QCoro::Task<bool> SettingsLocalDatasource::writeProxyText(QString key, QString storedText, QStringList urls) {
    // Held here: the write and its password bookkeeping finish together
    // even when the datasource goes away meanwhile.
    const std::shared_ptr<RefusalSafePreferences> prefs = m_prefs;
    const std::shared_ptr<ProxyCredentials> credentials = m_proxyCredentials;
    // The passwords are kept before the URLs lose them, so no accepted
    // write ever points at a password that was not stored.
    co_await credentials->remember(urls);
    const bool accepted = storedText.isEmpty() ? co_await prefs->remove(key)
                                               : co_await prefs->write(key, PreferenceValue(storedText));
    if (accepted)
        co_await credentials->keepOnly(storedProxyUrls(*prefs));
    co_return accepted;
}

QCoro::Task<bool> SettingsLocalDatasource::writeProxyUrl(std::optional<QString> value) {
    QStringList urls;
    if (!value || value->trimmed().isEmpty())
        co_return co_await writeProxyText(K::proxyUrl, QString(), urls);
    const auto normalized = normalizeProxyUrl(value);
    if (!normalized)
        co_return false;
    urls.append(*normalized);
    co_return co_await writeProxyText(K::proxyUrl, splitProxyPassword(*normalized).withoutPassword, urls);
}

QCoro::Task<bool> SettingsLocalDatasource::writeProxyList(QStringList value) {
    const auto entries = normalizeProxyList(value);
    if (!entries)
        co_return false;
    co_return co_await writeProxyText(K::proxyList, withoutPasswords(*entries).join(QLatin1Char('\n')),
                                      *entries);
}

bool SettingsLocalDatasource::hasStoredSettings() const {
    for (const QString& key : K::all())
        if (m_prefs->containsKey(key))
            return true;
    return false;
}

QCoro::Task<bool> SettingsLocalDatasource::clearAll() {
    const std::shared_ptr<RefusalSafePreferences> prefs = m_prefs;
    const std::shared_ptr<ProxyCredentials> credentials = m_proxyCredentials;
    bool allRemoved = true;
    std::exception_ptr error;
    for (const QString& key : K::all()) {
        auto removing = prefs->remove(key);
        const Caught<bool> removed = co_await caught(std::move(removing));
        error = removed.exceptionOrNull();
        if (error)
            break;
        allRemoved = allRemoved && *removed.dataOrNull();
    }
    co_await prefs->reload();
    if (error)
        std::rethrow_exception(error);
    co_await credentials->keepOnly(storedProxyUrls(*prefs));
    co_return allRemoved;
}

QCoro::Task<> SettingsLocalDatasource::reload() {
    const std::shared_ptr<RefusalSafePreferences> prefs = m_prefs;
    const std::shared_ptr<ProxyCredentials> credentials = m_proxyCredentials;
    co_await prefs->reload();
    try {
        co_await credentials->load();
        co_await moveClearPasswords(prefs, credentials);
    } catch (...) {
        appLogger().warning(QStringLiteral("Proxy passwords could not be read: ") +
                            errorText(std::current_exception()));
    }
}

QCoro::Task<> SettingsLocalDatasource::moveClearPasswords(std::shared_ptr<RefusalSafePreferences> prefs,
                                                          std::shared_ptr<ProxyCredentials> credentials) {
    const QStringList urls = storedProxyUrls(*prefs);
    if (withoutPasswords(urls) == urls)
        co_return;
    co_await credentials->remember(urls);
    if (const auto url = prefs->get(K::proxyUrl); url && std::holds_alternative<QString>(*url))
        co_await prefs->write(K::proxyUrl,
                              PreferenceValue(splitProxyPassword(std::get<QString>(*url)).withoutPassword));
    if (const auto list = prefs->get(K::proxyList); list && std::holds_alternative<QString>(*list)) {
        QStringList lines;
        for (const QString& line : std::get<QString>(*list).split(QLatin1Char('\n')))
            lines.append(splitProxyPassword(line).withoutPassword);
        co_await prefs->write(K::proxyList, PreferenceValue(lines.join(QLatin1Char('\n'))));
    }
    appLogger().info(QStringLiteral("Moved stored proxy passwords into the credential store"));
}

OptionalPreference SettingsLocalDatasource::stored(const QString& key, SettingStorage storage) const {
    switch (storage) {
    case SettingStorage::boolean:
        return held(storedBool(key));
    case SettingStorage::integer:
        return held(storedInt(key));
    case SettingStorage::text:
        return held(storedText(key));
    case SettingStorage::textList:
        return held(storedList(key));
    }
    return std::nullopt;
}

QCoro::Task<bool> SettingsLocalDatasource::write(QString key, OptionalPreference value) {
    const QString* text = value ? std::get_if<QString>(&*value) : nullptr;
    if (key == K::proxyUrl.key)
        return writeProxyUrl(text ? std::optional(*text) : std::nullopt);
    if (key == K::proxyList.key)
        return writeProxyList(text ? text->split(QLatin1Char('\n')) : QStringList());
    return m_prefs->write(std::move(key), std::move(value));
}

} // namespace korvel
