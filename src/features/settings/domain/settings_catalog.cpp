#include "features/settings/domain/settings_catalog.h"

namespace korvel {

namespace SettingText {
QString themeName(const ThemeMode& mode) {
    return toString(mode);
}
QString resolution(const int& height) {
    return height == 0 ? QStringLiteral("Unlimited") : QString::number(height) + u'p';
}
QString seconds(const int& value) {
    return QString::number(value) + u's';
}
QString megabytes(const int& value) {
    return QString::number(value) + QStringLiteral("MB");
}
QString bandwidthLimit(const int& kbps) {
    return kbps == 0 ? QStringLiteral("unlimited") : kilobytesPerSecond(kbps);
}
QString kilobytesPerSecond(const int& kbps) {
    return QString::number(kbps) + QStringLiteral(" KB/s");
}
QString countryOrAuto(const std::optional<QString>& country) {
    return country.value_or(QStringLiteral("auto"));
}
} // namespace SettingText

namespace Settings {

const std::vector<SettingRow>& keyList() {
    static const std::vector<SettingRow> rows{minimizeToTray,
                                              downloadPath,
                                              maxConcurrentDownloads,
                                              themeMode,
                                              autoStartDownloads,
                                              autoClipboardDetection,
                                              usePlatformSubfolders,
                                              notificationsEnabled,
                                              preferredQuality,
                                              defaultDownloadFileType,
                                              defaultDownloadQualityIntent,
                                              defaultDownloadQualityTarget,
                                              platformPreferences,
                                              downloadEngine,
                                              enableApiFallback,
                                              autoUpdateYtdlp,
                                              ytdlpTimeout,
                                              showDownloadMethodBadge,
                                              videoCodecPreference,
                                              audioCodecPreference,
                                              containerFormatPreference,
                                              fpsPreference,
                                              maxResolution,
                                              subtitlesEnabled,
                                              subtitlesLanguages,
                                              subtitlesFormat,
                                              embedSubtitles,
                                              includeAutoSubs,
                                              writeThumbnail,
                                              embedThumbnail,
                                              embedMetadata,
                                              embedChapters,
                                              sponsorBlockEnabled,
                                              sponsorBlockAction,
                                              sponsorBlockCategories,
                                              forceRemux,
                                              tiktokRemoveWatermark,
                                              proxyUrl,
                                              geoBypass,
                                              geoBypassCountry,
                                              archiveEnabled,
                                              dateAfter,
                                              dateBefore,
                                              minDuration,
                                              maxDuration,
                                              socketTimeout,
                                              maxRetries,
                                              httpChunkSizeMb,
                                              filenameTemplate,
                                              customPostprocessorArgs,
                                              downloadsViewMode,
                                              proxyList,
                                              autoRetryEnabled,
                                              maxSegments,
                                              backgroundAudioEnabled,
                                              systemPipEnabled,
                                              olderSystemPipEnabled,
                                              globalBandwidthLimit,
                                              wifiOnlyMode,
                                              autoThrottle,
                                              adaptiveSegments,
                                              networkAwareQueueReorder,
                                              quietHoursEnabled,
                                              quietHoursStartHour,
                                              quietHoursEndHour,
                                              quietHoursStart,
                                              quietHoursEnd,
                                              quietHoursBandwidthKbps,
                                              postDownloadAction,
                                              postDownloadTargetFolder};
    return rows;
}

const QStringList& all() {
    static const QStringList keys = [] {
        QStringList result;
        for (const SettingRow& row : keyList())
            result.append(row.key);
        return result;
    }();
    return keys;
}

} // namespace Settings

} // namespace korvel
