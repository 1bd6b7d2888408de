#pragma once

#include "core/providers/state_notifier.h"
#include "features/settings/domain/setting.h"
#include "features/settings/domain/settings_state.h"

#include <QFuture>
#include <QPointer>
#include <QPromise>
#include <functional>
#include <memory>
#include <qcorotask.h>

namespace korvel {

class SettingsRepository;

// Holds the user's settings. Every change is shown at once, written through
// the repository and taken back when the store refuses or fails the write,
// unless a newer change of the field replaced it meanwhile.
class SettingsNotifier final : public StateNotifier<SettingsState> {
    Q_OBJECT
    Q_PROPERTY(korvel::SettingsState state READ state NOTIFY stateChanged)
    Q_PROPERTY(int savedMarker READ savedMarker NOTIFY savedMarkerChanged)
    Q_PROPERTY(int saveFailedMarker READ saveFailedMarker NOTIFY saveFailedMarkerChanged)
public:
    // The first-launch download folder; may throw.
    using FolderResolver = std::function<QString()>;
    // Applies the application proxy (none clears it) to the shared HTTP clients.
    using ProxyApplier = std::function<void(const std::optional<QString>&)>;

    SettingsNotifier(std::shared_ptr<SettingsRepository> repository, FolderResolver firstLaunchFolder,
                     ProxyApplier applyProxy, QObject* parent = nullptr);
    ~SettingsNotifier() override;

    int savedMarker() const { return m_savedMarker; }
    int saveFailedMarker() const { return m_saveFailedMarker; }
    bool isAlive() const { return m_alive; }
    // Completes when the load started at construction has finished.
    QFuture<void> initialized() const { return m_initialized; }

    QCoro::Task<bool> updateDownloadPath(QString path);
    QCoro::Task<> updateMaxConcurrentDownloads(int value);
    QCoro::Task<> updateThemeMode(ThemeMode mode);
    QCoro::Task<> toggleAutoStartDownloads();
    QCoro::Task<> updateAutoClipboardDetection(bool enabled);
    QCoro::Task<> toggleAutoClipboardDetection();
    QCoro::Task<> toggleUsePlatformSubfolders();
    QCoro::Task<> toggleNotifications();
    QCoro::Task<> setMinimizeToTray(bool value);
    QCoro::Task<> updateDefaultDownloadSelection(DownloadFileType fileType, DownloadQualityIntent intent,
                                                 std::optional<PortableQualityTarget> target);
    QCoro::Task<> updateVideoCodecPreference(VideoCodecPreference value);
    QCoro::Task<> updateAudioCodecPreference(AudioCodecPreference value);
    QCoro::Task<> updateContainerFormatPreference(ContainerFormatPreference value);
    QCoro::Task<> updateFpsPreference(FpsPreference value);
    QCoro::Task<> updateMaxResolution(int value);
    QCoro::Task<> toggleSubtitles();
    QCoro::Task<> updateSubtitlesLanguages(QStringList languages);
    QCoro::Task<> updateSubtitlesFormat(QString format);
    QCoro::Task<> toggleEmbedSubtitles();
    QCoro::Task<> toggleIncludeAutoSubs();
    QCoro::Task<> toggleWriteThumbnail();
    QCoro::Task<> toggleEmbedThumbnail();
    QCoro::Task<> toggleEmbedMetadata();
    QCoro::Task<> toggleEmbedChapters();
    QCoro::Task<> toggleSponsorBlock();
    QCoro::Task<> updateSponsorBlockAction(QString action);
    QCoro::Task<> updateSponsorBlockCategories(QStringList categories);
    QCoro::Task<> toggleForceRemux();
    QCoro::Task<> toggleTiktokRemoveWatermark();
    QCoro::Task<> updateProxyUrl(std::optional<QString> url);
    QCoro::Task<> updateProxyList(QStringList entries);
    QCoro::Task<> toggleGeoBypass();
    QCoro::Task<> updateGeoBypassCountry(std::optional<QString> country);
    QCoro::Task<> updateSocketTimeout(int seconds);
    QCoro::Task<> updateMaxRetries(int value);
    QCoro::Task<> updateHttpChunkSizeMb(int megabytes);
    QCoro::Task<> updateDownloadsViewMode(QString mode);
    QCoro::Task<> updatePostDownloadAction(PostDownloadAction action);
    QCoro::Task<> toggleBackgroundAudioEnabled();
    QCoro::Task<> updateGlobalBandwidthLimit(int kbps);
    QCoro::Task<> updateWifiOnlyMode(bool value);
    QCoro::Task<> updateAdaptiveSegments(bool value);
    QCoro::Task<> updateQuietHoursEnabled(bool value);
    QCoro::Task<> updateQuietHoursStart(int minute);
    QCoro::Task<> updateQuietHoursEnd(int minute);
    QCoro::Task<> updateQuietHoursBandwidthKbps(int kbps);

    // Removes every settings key and starts again from the defaults; throws
    // when the store refuses ("Storage refused the settings reset") or fails.
    QCoro::Task<> resetToDefaults();
    QCoro::Task<> reloadFromDisk();
    void dispose();

Q_SIGNALS:
    void savedMarkerChanged(int value);
    void saveFailedMarkerChanged(int value);

private:
    // Shows the value at once, writes it and takes it back when refused.
    template <class T> QCoro::Task<bool> persist(const Setting<T>& setting, T value);
    // As persist, within the setting's bounds and with its log line.
    template <class T> QCoro::Task<bool> change(const Setting<T>& setting, T value);
    template <class T> void takeBack(T SettingsState::*field, const T& written, const T& previous);
    QCoro::Task<> toggle(const Setting<bool>& setting);
    static QCoro::Task<> start(QPointer<SettingsNotifier> self, std::shared_ptr<QPromise<void>> done);
    QCoro::Task<> init();
    QCoro::Task<> resolveDownloadPath();
    QCoro::Task<> runSelectionUpdate(std::optional<QFuture<void>> predecessor, DownloadFileType fileType,
                                     DownloadQualityIntent intent,
                                     std::optional<PortableQualityTarget> target);
    QCoro::Task<bool> writeSelection(const SettingsState& snapshot, DownloadFileType fileType,
                                     DownloadQualityIntent intent,
                                     std::optional<PortableQualityTarget> target);
    QCoro::Task<> reloadChoice();
    void bumpSaved();
    void bumpSaveFailed();
    void publish(SettingsState next) { setState(std::move(next)); }

    std::shared_ptr<SettingsRepository> m_repository;
    FolderResolver m_firstLaunchFolder;
    ProxyApplier m_applyProxy;
    int m_savedMarker = 0;
    int m_saveFailedMarker = 0;
    bool m_alive = true;
    QFuture<void> m_initialized;
    std::shared_ptr<QPromise<void>> m_pendingSelection;
};

} // namespace korvel
