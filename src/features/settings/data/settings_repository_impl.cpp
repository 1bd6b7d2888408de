#include "features/settings/data/settings_repository_impl.h"

#include "core/config/brand_config.h"
#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "features/settings/data/settings_local_datasource.h"

namespace korvel {

SettingsRepositoryImpl::SettingsRepositoryImpl(std::shared_ptr<SettingsLocalDatasource> datasource,
                                               const BrandConfig& brand)
    : m_datasource(std::move(datasource))
    , m_brand(brand) {}

QCoro::Task<std::optional<SettingsState>> SettingsRepositoryImpl::loadSettings() {
    // The repository may go while the reload waits; what the rest reads is held here.
    const std::shared_ptr<SettingsLocalDatasource> datasource = m_datasource;
    const BrandConfig& brand = m_brand;
    try {
        co_await datasource->reload();
        if (!datasource->hasStoredSettings())
            co_return std::nullopt;
        co_return buildState(*datasource, brand);
    } catch (...) {
        appLogger().warning(QStringLiteral("Settings could not be loaded: ") +
                            errorText(std::current_exception()));
        co_return std::nullopt;
    }
}

SettingsState SettingsRepositoryImpl::buildState(const SettingsLocalDatasource& ds, const BrandConfig& brand) {
    SettingsState s;
    s.downloadPath = ds.getDownloadPath().value_or(unresolvedDownloadPath);
    s.maxConcurrentDownloads = ds.getMaxConcurrentDownloads().value_or(3);
    s.themeMode = ds.getThemeMode();
    s.autoStartDownloads = ds.getAutoStartDownloads();
    s.autoClipboardDetection = ds.getAutoClipboardDetection();
    s.usePlatformSubfolders = ds.getUsePlatformSubfolders();
    s.notificationsEnabled = ds.getNotificationsEnabled();
    s.minimizeToTray = ds.getMinimizeToTray();
    s.preferredQuality = ds.getPreferredQuality();

    // Selections never stored follow the older quality setting, each field on its own.
    const QualityPreference quality = s.preferredQuality;
    s.defaultDownloadFileType = ds.getDefaultDownloadFileType().value_or(
        quality == QualityPreference::audioOnly ? DownloadFileType::audio : DownloadFileType::video);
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
    s.defaultDownloadQualityIntent = ds.getDefaultDownloadQualityIntent().value_or(derivedIntent);
    const auto storedTarget = ds.getDefaultDownloadQualityTarget();
    s.defaultDownloadQualityTarget = storedTarget ? storedTarget : derivedTarget;

    s.downloadEngine = DownloadEngine::ytdlpOnly;
    s.enableApiFallback = ds.getEnableApiFallback();
    s.autoUpdateYtdlp = ds.getAutoUpdateYtdlp();
    s.ytdlpTimeout = ds.getYtdlpTimeout();
    s.showDownloadMethodBadge = ds.getShowDownloadMethodBadge();
    s.videoCodecPreference = ds.getVideoCodecPreference();
    s.audioCodecPreference = ds.getAudioCodecPreference();
    s.containerFormatPreference = ds.getContainerFormatPreference();
    s.fpsPreference = ds.getFpsPreference();
    s.maxResolution = ds.getMaxResolution();
    s.subtitlesEnabled = ds.getSubtitlesEnabled();
    s.subtitlesLanguages = ds.getSubtitlesLanguages();
    s.subtitlesFormat = ds.getSubtitlesFormat();
    s.embedSubtitles = ds.getEmbedSubtitles();
    s.includeAutoSubs = ds.getIncludeAutoSubs();
    s.writeThumbnail = ds.getWriteThumbnail();
    s.embedThumbnail = ds.getEmbedThumbnail();
    s.embedMetadata = ds.getEmbedMetadata();
    s.embedChapters = ds.getEmbedChapters();
    s.sponsorBlockEnabled = ds.getSponsorBlockEnabled();
    s.sponsorBlockAction = ds.getSponsorBlockAction();
    s.sponsorBlockCategories = ds.getSponsorBlockCategories();
    s.forceRemux = ds.getForceRemux();
    s.tiktokRemoveWatermark = ds.getTiktokRemoveWatermark();
    s.proxyUrl = ds.getProxyUrl();
    s.proxyList = ds.getProxyList();
    if (brand.brand() != Brand::dunvale) {
        s.geoBypass = ds.getGeoBypass();
        s.geoBypassCountry = ds.getGeoBypassCountry();
    }
    s.archiveEnabled = ds.getArchiveEnabled();
    s.autoRetryEnabled = ds.getAutoRetryEnabled();
    s.dateAfter = ds.getDateAfter();
    s.dateBefore = ds.getDateBefore();
    s.minDuration = ds.getMinDuration();
    s.maxDuration = ds.getMaxDuration();
    s.socketTimeout = ds.getSocketTimeout();
    s.maxRetries = ds.getMaxRetries();
    s.httpChunkSizeMb = ds.getHttpChunkSizeMb();
    s.maxSegments = ds.getMaxSegments();
    s.filenameTemplate = ds.getFilenameTemplate();
    s.downloadsViewMode = ds.getDownloadsViewMode();
    s.postDownloadAction = ds.getPostDownloadAction();
    s.postDownloadTargetFolder = ds.getPostDownloadTargetFolder();
    s.backgroundAudioEnabled = ds.getBackgroundAudioEnabled();
    s.systemPipEnabled = ds.getSystemPipEnabled();
    s.globalBandwidthLimit = ds.getGlobalBandwidthLimit();
    s.wifiOnlyMode = ds.getWifiOnlyMode();
    s.autoThrottle = ds.getAutoThrottle();
    s.adaptiveSegments = ds.getAdaptiveSegments();
    s.networkAwareQueueReorder = ds.getNetworkAwareQueueReorder();
    s.quietHoursEnabled = ds.getQuietHoursEnabled();
    s.quietHoursStart = ds.getQuietHoursStart();
    s.quietHoursEnd = ds.getQuietHoursEnd();
    s.quietHoursBandwidthKbps = ds.getQuietHoursBandwidthKbps();
    return s;
}

QCoro::Task<bool> SettingsRepositoryImpl::clearSettings() {
    return m_datasource->clearAll();
}

QCoro::Task<bool> SettingsRepositoryImpl::saveDownloadPath(QString value) {
    return m_datasource->saveDownloadPath(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveMaxConcurrentDownloads(int value) {
    return m_datasource->saveMaxConcurrentDownloads(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveThemeMode(ThemeMode value) {
    return m_datasource->saveThemeMode(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveAutoStartDownloads(bool value) {
    return m_datasource->saveAutoStartDownloads(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveAutoClipboardDetection(bool value) {
    return m_datasource->saveAutoClipboardDetection(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveUsePlatformSubfolders(bool value) {
    return m_datasource->saveUsePlatformSubfolders(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveNotificationsEnabled(bool value) {
    return m_datasource->saveNotificationsEnabled(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveMinimizeToTray(bool value) {
    return m_datasource->saveMinimizeToTray(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveDefaultDownloadFileType(DownloadFileType value) {
    return m_datasource->saveDefaultDownloadFileType(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveDefaultDownloadQualityIntent(DownloadQualityIntent value) {
    return m_datasource->saveDefaultDownloadQualityIntent(std::move(value));
}

QCoro::Task<bool>
SettingsRepositoryImpl::saveDefaultDownloadQualityTarget(std::optional<PortableQualityTarget> value) {
    return m_datasource->saveDefaultDownloadQualityTarget(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveVideoCodecPreference(VideoCodecPreference value) {
    return m_datasource->saveVideoCodecPreference(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveAudioCodecPreference(AudioCodecPreference value) {
    return m_datasource->saveAudioCodecPreference(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveContainerFormatPreference(ContainerFormatPreference value) {
    return m_datasource->saveContainerFormatPreference(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveFpsPreference(FpsPreference value) {
    return m_datasource->saveFpsPreference(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveMaxResolution(int value) {
    return m_datasource->saveMaxResolution(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveSubtitlesEnabled(bool value) {
    return m_datasource->saveSubtitlesEnabled(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveSubtitlesLanguages(QStringList value) {
    return m_datasource->saveSubtitlesLanguages(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveSubtitlesFormat(QString value) {
    return m_datasource->saveSubtitlesFormat(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveEmbedSubtitles(bool value) {
    return m_datasource->saveEmbedSubtitles(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveIncludeAutoSubs(bool value) {
    return m_datasource->saveIncludeAutoSubs(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveWriteThumbnail(bool value) {
    return m_datasource->saveWriteThumbnail(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveEmbedThumbnail(bool value) {
    return m_datasource->saveEmbedThumbnail(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveEmbedMetadata(bool value) {
    return m_datasource->saveEmbedMetadata(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveEmbedChapters(bool value) {
    return m_datasource->saveEmbedChapters(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveSponsorBlockEnabled(bool value) {
    return m_datasource->saveSponsorBlockEnabled(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveSponsorBlockAction(QString value) {
    return m_datasource->saveSponsorBlockAction(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveSponsorBlockCategories(QStringList value) {
    return m_datasource->saveSponsorBlockCategories(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveForceRemux(bool value) {
    return m_datasource->saveForceRemux(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveTiktokRemoveWatermark(bool value) {
    return m_datasource->saveTiktokRemoveWatermark(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveProxyUrl(std::optional<QString> value) {
    return m_datasource->saveProxyUrl(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveProxyList(QStringList value) {
    return m_datasource->saveProxyList(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveGeoBypass(bool value) {
    return m_datasource->saveGeoBypass(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveGeoBypassCountry(std::optional<QString> value) {
    return m_datasource->saveGeoBypassCountry(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveSocketTimeout(int value) {
    return m_datasource->saveSocketTimeout(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveMaxRetries(int value) {
    return m_datasource->saveMaxRetries(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveHttpChunkSizeMb(int value) {
    return m_datasource->saveHttpChunkSizeMb(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveDownloadsViewMode(QString value) {
    return m_datasource->saveDownloadsViewMode(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::savePostDownloadAction(PostDownloadAction value) {
    return m_datasource->savePostDownloadAction(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveBackgroundAudioEnabled(bool value) {
    return m_datasource->saveBackgroundAudioEnabled(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveGlobalBandwidthLimit(int value) {
    return m_datasource->saveGlobalBandwidthLimit(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveWifiOnlyMode(bool value) {
    return m_datasource->saveWifiOnlyMode(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveAdaptiveSegments(bool value) {
    return m_datasource->saveAdaptiveSegments(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveQuietHoursEnabled(bool value) {
    return m_datasource->saveQuietHoursEnabled(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveQuietHoursStart(int value) {
    return m_datasource->saveQuietHoursStart(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveQuietHoursEnd(int value) {
    return m_datasource->saveQuietHoursEnd(std::move(value));
}

QCoro::Task<bool> SettingsRepositoryImpl::saveQuietHoursBandwidthKbps(int value) {
    return m_datasource->saveQuietHoursBandwidthKbps(std::move(value));
}

} // namespace korvel
