/*
 * Builds one SettingsState out of the datasource's stored keys and hands single-key reads and
 * writes straight through to it. Loading first waits for the datasource to reload, while the
 * synchronous path reads the in-memory view as it stands; both then meet in readState, which turns
 * an empty store or a failed read into none. The generic loop in buildState fills the plain fields
 * first, because the default download selection is derived from one of them.
 */
#include "features/settings/data/settings_repository_impl.h"

#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "features/settings/data/settings_local_datasource.h"

namespace korvel {

namespace K = Settings;

// The brand is kept as a reference, so it must outlive the repository and a load still in
// progress.
SettingsRepositoryImpl::SettingsRepositoryImpl(std::shared_ptr<SettingsLocalDatasource> datasource,
                                               const BrandConfig& brand)
    : m_datasource(std::move(datasource))
    , m_brand(brand) {}

QCoro::Task<std::optional<SettingsState>> SettingsRepositoryImpl::loadSettings() {
    // The repository may go while the reload waits; what the rest reads is held here.
    const std::shared_ptr<SettingsLocalDatasource> datasource = m_datasource;
    // Binds to the brand object itself, not to the member, so it stays usable after the repository
    // is gone.
    const BrandConfig& brand = m_brand;
    try {
        co_await datasource->reload();
    } catch (...) {
        appLogger().warning(QStringLiteral("Settings could not be loaded: ") +
                            errorText(std::current_exception()));
        // A failed reload gives none; the in-memory view is not used as a substitute.
        co_return std::nullopt;
    }
    co_return readState(*datasource, brand);
}

// Does not reload, so it answers at once and sees only what the datasource already holds in
// memory.
std::optional<SettingsState> SettingsRepositoryImpl::storedSettings() const {
    return readState(*m_datasource, m_brand);
}

// Static on purpose: loadSettings calls it after an await, when there may be no repository left to
// read members from.
std::optional<SettingsState> SettingsRepositoryImpl::readState(const SettingsLocalDatasource& ds,
                                                               const BrandConfig& brand) {
    try {
        if (!ds.hasStoredSettings())
            return std::nullopt;
        // An exception from a single getter drops the whole state, so callers do not receive a
        // half-filled one.
        return buildState(ds, brand);
    } catch (...) {
        appLogger().warning(QStringLiteral("Settings could not be loaded: ") +
                            errorText(std::current_exception()));
        return std::nullopt;
    }
}

namespace {
// The fields whose reading takes more than their own key.
bool readApart(const QString& key) {
    // A key listed here is skipped by the generic loop, so its field keeps the SettingsState
    // default unless buildState or fillDefaultSelection assigns it.
    static const QStringList keys{K::defaultDownloadFileType,
                                  K::defaultDownloadQualityIntent,
                                  K::defaultDownloadQualityTarget,
                                  K::downloadEngine,
                                  K::subtitlesLanguages,
                                  K::proxyUrl,
                                  K::proxyList,
                                  K::geoBypass,
                                  K::geoBypassCountry,
                                  K::customPostprocessorArgs,
                                  K::downloadsViewMode,
                                  K::systemPipEnabled,
                                  K::quietHoursStart,
                                  K::quietHoursEnd};
    return keys.contains(key);
}

// Selections never stored follow the older quality setting, each field on its own.
void fillDefaultSelection(const SettingsLocalDatasource& ds, SettingsState& s) {
    // Must run after the generic loop, which sets preferredQuality. With p720 and no stored
    // selection the result is video, specific and a target height of 720; with audioOnly it is
    // audio, recommended and no target.
    const QualityPreference quality = s.preferredQuality;
    s.defaultDownloadFileType =
        ds.readIfStored(K::defaultDownloadFileType)
            .value_or(quality == QualityPreference::audioOnly ? DownloadFileType::audio
                                                              : DownloadFileType::video);
    DownloadQualityIntent derivedIntent = DownloadQualityIntent::recommended;
    std::optional<PortableQualityTarget> derivedTarget;
    switch (quality) {
    case QualityPreference::best:
        derivedIntent = DownloadQualityIntent::bestAvailable;
        break;
    case QualityPreference::p1080:
    case QualityPreference::p720:
    case QualityPreference::p480:
        derivedIntent = DownloadQualityIntent::specific;
        derivedTarget = PortableQualityTarget{.fileType = DownloadFileType::video,
                                              .targetHeight = quality == QualityPreference::p1080  ? 1080
                                                              : quality == QualityPreference::p720 ? 720
                                                                                                   : 480};
        break;
    case QualityPreference::auto_:
    case QualityPreference::audioOnly:
        break;
    }
    // readIfStored also gives none for a value that cannot be decoded, so that case takes the
    // derived intent too.
    s.defaultDownloadQualityIntent = ds.readIfStored(K::defaultDownloadQualityIntent).value_or(derivedIntent);
    const auto storedTarget = ds.read(K::defaultDownloadQualityTarget);
    s.defaultDownloadQualityTarget = storedTarget ? storedTarget : derivedTarget;
}
} // namespace

SettingsState SettingsRepositoryImpl::buildState(const SettingsLocalDatasource& ds,
                                                 const BrandConfig& brand) {
    SettingsState s;
    K::forEachSetting([&](const auto& setting) {
        // Settings without a state field carry a null member pointer, which must not be
        // dereferenced.
        if (setting.field && !readApart(setting.key))
            s.*setting.field = ds.read(setting);
    });
    fillDefaultSelection(ds, s);
    s.downloadEngine = ds.getDownloadEngine();
    s.subtitlesLanguages = ds.getSubtitlesLanguages();
    s.proxyUrl = ds.getProxyUrl();
    s.proxyList = ds.getProxyList();
    // For a brand without this feature the stored values are ignored and the defaults remain.
    if (brand.offersGeoBypass()) {
        s.geoBypass = ds.read(K::geoBypass);
        s.geoBypassCountry = ds.read(K::geoBypassCountry);
    }
    s.downloadsViewMode = ds.getDownloadsViewMode();
    s.systemPipEnabled = ds.getSystemPipEnabled();
    s.quietHoursStart = ds.getQuietHoursStart();
    s.quietHoursEnd = ds.getQuietHoursEnd();
    return s;
}

QCoro::Task<bool> SettingsRepositoryImpl::clearSettings() {
    // Not a coroutine: the caller awaits the datasource's own task.
    return m_datasource->clearAll();
}

OptionalPreference SettingsRepositoryImpl::stored(const QString& key, SettingStorage storage) const {
    return m_datasource->stored(key, storage);
}

QCoro::Task<bool> SettingsRepositoryImpl::write(QString key, OptionalPreference value) {
    return m_datasource->write(std::move(key), std::move(value));
}

} // namespace korvel
