#include "features/settings/presentation/settings_notifier.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "features/settings/domain/proxy_url.h"
#include "features/settings/domain/settings_repository.h"
#include "features/settings/domain/settings_texts.h"

#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <qcorofuture.h>

namespace korvel {

namespace {
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
void info(const char* prefix, const QString& value) {
    appLogger().info(text(prefix) + value);
}
} // namespace

SettingsNotifier::SettingsNotifier(std::shared_ptr<SettingsRepository> repository,
                                   FolderResolver firstLaunchFolder, ProxyApplier applyProxy, QObject* parent)
    : StateNotifier<SettingsState>(SettingsState{}, parent)
    , m_repository(std::move(repository))
    , m_firstLaunchFolder(std::move(firstLaunchFolder))
    , m_applyProxy(std::move(applyProxy)) {
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_initialized = done->future();
    [](QPointer<SettingsNotifier> self, std::shared_ptr<QPromise<void>> done) -> QCoro::Task<> {
        co_await self->init();
        done->finish();
    }(this, done);
}

SettingsNotifier::~SettingsNotifier() {
    m_alive = false;
}

void SettingsNotifier::dispose() {
    m_alive = false;
}

void SettingsNotifier::bumpSaved() {
    ++m_savedMarker;
    Q_EMIT savedMarkerChanged(m_savedMarker);
}

void SettingsNotifier::bumpSaveFailed() {
    ++m_saveFailedMarker;
    Q_EMIT saveFailedMarkerChanged(m_saveFailedMarker);
}

template <class T>
void SettingsNotifier::takeBack(T SettingsState::*field, const T& written, const T& previous) {
    if (!m_alive)
        return;
    if (state().*field == written) {
        SettingsState next = state();
        next.*field = previous;
        publish(std::move(next));
    }
    bumpSaveFailed();
}

template <class T, class Arg>
QCoro::Task<bool> SettingsNotifier::persist(T SettingsState::*field, T value, Save<Arg> save) {
    QPointer<SettingsNotifier> self(this);
    const T previous = state().*field;
    SettingsState next = state();
    next.*field = value;
    publish(std::move(next));

    bool accepted = false;
    std::exception_ptr error;
    try {
        accepted = co_await (m_repository.get()->*save)(value);
    } catch (...) {
        error = std::current_exception();
    }
    if (accepted) {
        if (self && self->m_alive)
            bumpSaved();
        co_return true;
    }
    if (!error)
        appLogger().warning(text("⚠️ Setting not saved, storage refused the write"));
    if (self)
        takeBack(field, value, previous);
    if (error)
        std::rethrow_exception(error);
    co_return false;
}

QCoro::Task<> SettingsNotifier::toggle(bool SettingsState::*field, Save<bool> save, const char* savedText) {
    const bool value = !(state().*field);
    if (co_await persist(field, value, save))
        info(savedText, boolText(value));
}

QCoro::Task<> SettingsNotifier::init() {
    QPointer<SettingsNotifier> self(this);
    try {
        const std::optional<SettingsState> loaded = co_await m_repository->loadSettings();
        if (!self || !self->m_alive)
            co_return;
        if (!loaded) {
            appLogger().info(text("📝 Using default settings"));
        } else {
            appLogger().info(text("📥 Loaded settings from storage"));
            publish(*loaded);
        }
        co_await resolveDownloadPath();
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to initialize settings"),
                          LogError(std::current_exception()));
    }
}

QCoro::Task<> SettingsNotifier::resolveDownloadPath() {
    QPointer<SettingsNotifier> self(this);
    const QString path = state().downloadPath;
    if (path != unresolvedDownloadPath && !path.trimmed().isEmpty()) {
        if (!QFileInfo(path).isDir())
            appLogger().warning(text("📂 Saved download folder is missing: ") + path);
        co_return;
    }
    const QString folder = m_firstLaunchFolder();
    if (!self || !self->m_alive)
        co_return;
    SettingsState next = state();
    next.downloadPath = folder;
    publish(std::move(next));
    co_await m_repository->saveDownloadPath(folder);
    info("📂 Download path resolved to: ", folder);
}

QCoro::Task<bool> SettingsNotifier::updateDownloadPath(QString path) {
    const bool accepted =
        co_await persist(&SettingsState::downloadPath, path, &SettingsRepository::saveDownloadPath);
    if (accepted)
        info("💾 Saved download path: ", path);
    co_return accepted;
}

QCoro::Task<> SettingsNotifier::updateMaxConcurrentDownloads(int value) {
    if (value < 1 || value > 10)
        co_return;
    if (co_await persist(&SettingsState::maxConcurrentDownloads, value,
                         &SettingsRepository::saveMaxConcurrentDownloads))
        info("💾 Saved max concurrent downloads: ", QString::number(value));
}

QCoro::Task<> SettingsNotifier::updateThemeMode(ThemeMode mode) {
    if (co_await persist(&SettingsState::themeMode, mode, &SettingsRepository::saveThemeMode))
        info("💾 Saved theme mode: ", toString(mode));
}

QCoro::Task<> SettingsNotifier::toggleAutoStartDownloads() {
    co_await toggle(&SettingsState::autoStartDownloads, &SettingsRepository::saveAutoStartDownloads,
                    "💾 Saved auto start downloads: ");
}

QCoro::Task<> SettingsNotifier::updateAutoClipboardDetection(bool enabled) {
    if (enabled == state().autoClipboardDetection)
        co_return;
    if (co_await persist(&SettingsState::autoClipboardDetection, enabled,
                         &SettingsRepository::saveAutoClipboardDetection))
        info("💾 Saved auto clipboard detection: ", boolText(enabled));
}

QCoro::Task<> SettingsNotifier::toggleAutoClipboardDetection() {
    co_await updateAutoClipboardDetection(!state().autoClipboardDetection);
}

QCoro::Task<> SettingsNotifier::toggleUsePlatformSubfolders() {
    co_await toggle(&SettingsState::usePlatformSubfolders, &SettingsRepository::saveUsePlatformSubfolders,
                    "💾 Saved use platform subfolders: ");
}

QCoro::Task<> SettingsNotifier::toggleNotifications() {
    co_await toggle(&SettingsState::notificationsEnabled, &SettingsRepository::saveNotificationsEnabled,
                    "💾 Saved notifications enabled: ");
}

QCoro::Task<> SettingsNotifier::setMinimizeToTray(bool value) {
    QPointer<SettingsNotifier> self(this);
    const bool accepted = co_await m_repository->saveMinimizeToTray(value);
    if (!self || !self->m_alive)
        co_return;
    if (accepted) {
        SettingsState next = state();
        next.minimizeToTray = value;
        publish(std::move(next));
        bumpSaved();
    } else {
        bumpSaveFailed();
    }
}

QCoro::Task<> SettingsNotifier::updateVideoCodecPreference(VideoCodecPreference value) {
    if (co_await persist(&SettingsState::videoCodecPreference, value,
                         &SettingsRepository::saveVideoCodecPreference))
        info("💾 Saved video codec preference: ", displayName(value));
}

QCoro::Task<> SettingsNotifier::updateAudioCodecPreference(AudioCodecPreference value) {
    if (co_await persist(&SettingsState::audioCodecPreference, value,
                         &SettingsRepository::saveAudioCodecPreference))
        info("💾 Saved audio codec preference: ", displayName(value));
}

QCoro::Task<> SettingsNotifier::updateContainerFormatPreference(ContainerFormatPreference value) {
    if (co_await persist(&SettingsState::containerFormatPreference, value,
                         &SettingsRepository::saveContainerFormatPreference))
        info("💾 Saved container format preference: ", displayName(value));
}

QCoro::Task<> SettingsNotifier::updateFpsPreference(FpsPreference value) {
    if (co_await persist(&SettingsState::fpsPreference, value, &SettingsRepository::saveFpsPreference))
        info("💾 Saved FPS preference: ", displayName(value));
}

QCoro::Task<> SettingsNotifier::updateMaxResolution(int value) {
    if (co_await persist(&SettingsState::maxResolution, value, &SettingsRepository::saveMaxResolution))
        info("💾 Saved max resolution: ",
             value == 0 ? QStringLiteral("Unlimited") : QString::number(value) + u'p');
}

QCoro::Task<> SettingsNotifier::toggleSubtitles() {
    co_await toggle(&SettingsState::subtitlesEnabled, &SettingsRepository::saveSubtitlesEnabled,
                    "💾 Saved subtitles enabled: ");
}

QCoro::Task<> SettingsNotifier::updateSubtitlesLanguages(QStringList languages) {
    if (co_await persist(&SettingsState::subtitlesLanguages, languages,
                         &SettingsRepository::saveSubtitlesLanguages))
        info("💾 Saved subtitles languages: ",
             QStringLiteral("[") + languages.join(QStringLiteral(", ")) + u']');
}

QCoro::Task<> SettingsNotifier::updateSubtitlesFormat(QString format) {
    if (co_await persist(&SettingsState::subtitlesFormat, format, &SettingsRepository::saveSubtitlesFormat))
        info("💾 Saved subtitles format: ", format);
}

QCoro::Task<> SettingsNotifier::toggleEmbedSubtitles() {
    co_await toggle(&SettingsState::embedSubtitles, &SettingsRepository::saveEmbedSubtitles,
                    "💾 Saved embed subtitles: ");
}

QCoro::Task<> SettingsNotifier::toggleIncludeAutoSubs() {
    co_await toggle(&SettingsState::includeAutoSubs, &SettingsRepository::saveIncludeAutoSubs,
                    "💾 Saved include auto subs: ");
}

QCoro::Task<> SettingsNotifier::toggleWriteThumbnail() {
    co_await toggle(&SettingsState::writeThumbnail, &SettingsRepository::saveWriteThumbnail,
                    "💾 Saved write thumbnail: ");
}

QCoro::Task<> SettingsNotifier::toggleEmbedThumbnail() {
    co_await toggle(&SettingsState::embedThumbnail, &SettingsRepository::saveEmbedThumbnail,
                    "💾 Saved embed thumbnail: ");
}

QCoro::Task<> SettingsNotifier::toggleEmbedMetadata() {
    co_await toggle(&SettingsState::embedMetadata, &SettingsRepository::saveEmbedMetadata,
                    "💾 Saved embed metadata: ");
}

QCoro::Task<> SettingsNotifier::toggleEmbedChapters() {
    co_await toggle(&SettingsState::embedChapters, &SettingsRepository::saveEmbedChapters,
                    "💾 Saved embed chapters: ");
}

QCoro::Task<> SettingsNotifier::toggleSponsorBlock() {
    co_await toggle(&SettingsState::sponsorBlockEnabled, &SettingsRepository::saveSponsorBlockEnabled,
                    "💾 Saved SponsorBlock enabled: ");
}

QCoro::Task<> SettingsNotifier::updateSponsorBlockAction(QString action) {
    if (co_await persist(&SettingsState::sponsorBlockAction, action,
                         &SettingsRepository::saveSponsorBlockAction))
        info("💾 Saved SponsorBlock action: ", action);
}

QCoro::Task<> SettingsNotifier::updateSponsorBlockCategories(QStringList categories) {
    if (co_await persist(&SettingsState::sponsorBlockCategories, categories,
                         &SettingsRepository::saveSponsorBlockCategories))
        info("💾 Saved SponsorBlock categories: ",
             QStringLiteral("[") + categories.join(QStringLiteral(", ")) + u']');
}

QCoro::Task<> SettingsNotifier::toggleForceRemux() {
    co_await toggle(&SettingsState::forceRemux, &SettingsRepository::saveForceRemux, "💾 Saved force remux: ");
}

QCoro::Task<> SettingsNotifier::toggleTiktokRemoveWatermark() {
    co_await toggle(&SettingsState::tiktokRemoveWatermark, &SettingsRepository::saveTiktokRemoveWatermark,
                    "💾 Saved TikTok remove watermark: ");
}

QCoro::Task<> SettingsNotifier::updateProxyUrl(std::optional<QString> url) {
    std::optional<QString> value;
    if (url && !url->trimmed().isEmpty()) {
        value = normalizeProxyUrl(url);
        if (!value)
            co_return;
    }
    if (!co_await persist(&SettingsState::proxyUrl, value, &SettingsRepository::saveProxyUrl))
        co_return;
    if (m_applyProxy)
        m_applyProxy(value);
    info("💾 Saved proxy URL: ", value ? QStringLiteral("configured") : QStringLiteral("disabled"));
}

QCoro::Task<> SettingsNotifier::updateProxyList(QStringList entries) {
    const std::optional<QStringList> checked = normalizeProxyList(entries);
    if (!checked)
        co_return;
    const QStringList normalized = *checked;
    if (co_await persist(&SettingsState::proxyList, normalized, &SettingsRepository::saveProxyList))
        info("💾 Saved proxy list: ", QString::number(normalized.size()) + QStringLiteral(" entries"));
}

QCoro::Task<> SettingsNotifier::toggleGeoBypass() {
    co_await toggle(&SettingsState::geoBypass, &SettingsRepository::saveGeoBypass, "💾 Saved geo-bypass: ");
}

QCoro::Task<> SettingsNotifier::updateGeoBypassCountry(std::optional<QString> country) {
    if (co_await persist(&SettingsState::geoBypassCountry, country,
                         &SettingsRepository::saveGeoBypassCountry))
        info("💾 Saved geo-bypass country: ", country.value_or(QStringLiteral("auto")));
}

QCoro::Task<> SettingsNotifier::updateSocketTimeout(int seconds) {
    if (seconds < 10 || seconds > 120)
        co_return;
    if (co_await persist(&SettingsState::socketTimeout, seconds, &SettingsRepository::saveSocketTimeout))
        info("💾 Saved socket timeout: ", QString::number(seconds) + u's');
}

QCoro::Task<> SettingsNotifier::updateMaxRetries(int value) {
    if (value < 1 || value > 10)
        co_return;
    if (co_await persist(&SettingsState::maxRetries, value, &SettingsRepository::saveMaxRetries))
        info("💾 Saved max retries: ", QString::number(value));
}

QCoro::Task<> SettingsNotifier::updateHttpChunkSizeMb(int megabytes) {
    if (megabytes < 1 || megabytes > 50)
        co_return;
    if (co_await persist(&SettingsState::httpChunkSizeMb, megabytes,
                         &SettingsRepository::saveHttpChunkSizeMb))
        info("💾 Saved HTTP chunk size: ", QString::number(megabytes) + QStringLiteral("MB"));
}

QCoro::Task<> SettingsNotifier::updateDownloadsViewMode(QString mode) {
    co_await persist(&SettingsState::downloadsViewMode, mode, &SettingsRepository::saveDownloadsViewMode);
}

QCoro::Task<> SettingsNotifier::updatePostDownloadAction(PostDownloadAction action) {
    co_await persist(&SettingsState::postDownloadAction, action, &SettingsRepository::savePostDownloadAction);
}

QCoro::Task<> SettingsNotifier::toggleBackgroundAudioEnabled() {
    co_await toggle(&SettingsState::backgroundAudioEnabled, &SettingsRepository::saveBackgroundAudioEnabled,
                    "💾 Saved background audio enabled: ");
}

QCoro::Task<> SettingsNotifier::updateGlobalBandwidthLimit(int kbps) {
    if (co_await persist(&SettingsState::globalBandwidthLimit, kbps,
                         &SettingsRepository::saveGlobalBandwidthLimit))
        info("💾 Saved global bandwidth limit: ",
             kbps == 0 ? QStringLiteral("unlimited") : QString::number(kbps) + QStringLiteral(" KB/s"));
}

QCoro::Task<> SettingsNotifier::updateWifiOnlyMode(bool value) {
    if (co_await persist(&SettingsState::wifiOnlyMode, value, &SettingsRepository::saveWifiOnlyMode))
        info("💾 Saved WiFi-only mode: ", boolText(value));
}

QCoro::Task<> SettingsNotifier::updateAdaptiveSegments(bool value) {
    if (co_await persist(&SettingsState::adaptiveSegments, value, &SettingsRepository::saveAdaptiveSegments))
        info("💾 Saved adaptive segments: ", boolText(value));
}

QCoro::Task<> SettingsNotifier::updateQuietHoursEnabled(bool value) {
    if (co_await persist(&SettingsState::quietHoursEnabled, value,
                         &SettingsRepository::saveQuietHoursEnabled))
        info("💾 Saved quiet hours enabled: ", boolText(value));
}

QCoro::Task<> SettingsNotifier::updateQuietHoursStart(int minute) {
    const int value = std::clamp(minute, 0, 1439);
    if (co_await persist(&SettingsState::quietHoursStart, value, &SettingsRepository::saveQuietHoursStart))
        info("💾 Saved quiet hours start minute: ", QString::number(value));
}

QCoro::Task<> SettingsNotifier::updateQuietHoursEnd(int minute) {
    const int value = std::clamp(minute, 0, 1439);
    if (co_await persist(&SettingsState::quietHoursEnd, value, &SettingsRepository::saveQuietHoursEnd))
        info("💾 Saved quiet hours end minute: ", QString::number(value));
}

QCoro::Task<> SettingsNotifier::updateQuietHoursBandwidthKbps(int kbps) {
    const int value = std::clamp(kbps, 64, 102400);
    if (co_await persist(&SettingsState::quietHoursBandwidthKbps, value,
                         &SettingsRepository::saveQuietHoursBandwidthKbps))
        info("💾 Saved quiet hours bandwidth: ", QString::number(value) + QStringLiteral(" KB/s"));
}

QCoro::Task<> SettingsNotifier::updateDefaultDownloadSelection(DownloadFileType fileType,
                                                               DownloadQualityIntent intent,
                                                               std::optional<PortableQualityTarget> target) {
    std::optional<QFuture<void>> predecessor;
    if (m_pendingSelection)
        predecessor = m_pendingSelection->future();
    auto finished = std::make_shared<QPromise<void>>();
    finished->start();
    m_pendingSelection = finished;
    QPointer<SettingsNotifier> self(this);
    std::exception_ptr error;
    try {
        co_await runSelectionUpdate(predecessor, fileType, intent, target);
    } catch (...) {
        error = std::current_exception();
    }
    finished->finish();
    if (self && self->m_pendingSelection == finished)
        self->m_pendingSelection.reset();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<> SettingsNotifier::runSelectionUpdate(std::optional<QFuture<void>> predecessor,
                                                   DownloadFileType fileType, DownloadQualityIntent intent,
                                                   std::optional<PortableQualityTarget> target) {
    QPointer<SettingsNotifier> self(this);
    if (predecessor)
        co_await *predecessor;
    if (!self || !self->m_alive)
        co_return;
    const SettingsState snapshot = state();
    SettingsState next = state();
    next.defaultDownloadFileType = fileType;
    next.defaultDownloadQualityIntent = intent;
    next.defaultDownloadQualityTarget = target;
    publish(std::move(next));

    bool accepted = false;
    std::exception_ptr error;
    try {
        accepted = co_await writeSelection(snapshot, fileType, intent, target);
    } catch (...) {
        error = std::current_exception();
    }
    if (accepted) {
        if (self && self->m_alive)
            bumpSaved();
        appLogger().info(text("💾 Saved default download selection: ") + toString(fileType) + u'/' +
                         toString(intent));
        co_return;
    }
    if (!error)
        appLogger().warning(text("⚠️ Setting not saved, storage refused the write"));
    if (self && self->m_alive) {
        const SettingsState& now = state();
        if (now.defaultDownloadFileType == fileType && now.defaultDownloadQualityIntent == intent &&
            now.defaultDownloadQualityTarget == target) {
            SettingsState back = now;
            back.defaultDownloadFileType = snapshot.defaultDownloadFileType;
            back.defaultDownloadQualityIntent = snapshot.defaultDownloadQualityIntent;
            back.defaultDownloadQualityTarget = snapshot.defaultDownloadQualityTarget;
            publish(std::move(back));
        }
        bumpSaveFailed();
    }
    if (self)
        co_await reloadChoice();
    if (error)
        std::rethrow_exception(error);
}

QCoro::Task<bool> SettingsNotifier::writeSelection(const SettingsState& snapshot, DownloadFileType fileType,
                                                   DownloadQualityIntent intent,
                                                   std::optional<PortableQualityTarget> target) {
    const DownloadFileType previousType = snapshot.defaultDownloadFileType;
    const DownloadQualityIntent previousIntent = snapshot.defaultDownloadQualityIntent;
    SettingsRepository* repo = m_repository.get();
    bool typeWritten = false;
    bool intentWritten = false;
    bool answer = false;
    std::exception_ptr error;
    try {
        typeWritten = co_await repo->saveDefaultDownloadFileType(fileType);
        if (typeWritten)
            intentWritten = co_await repo->saveDefaultDownloadQualityIntent(intent);
        if (intentWritten)
            answer = co_await repo->saveDefaultDownloadQualityTarget(target);
    } catch (...) {
        error = std::current_exception();
    }
    if (answer)
        co_return true;
    // The three writes are one unit: undo the ones that went through.
    try {
        if (typeWritten)
            co_await repo->saveDefaultDownloadFileType(previousType);
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    try {
        if (intentWritten)
            co_await repo->saveDefaultDownloadQualityIntent(previousIntent);
    } catch (...) {
        if (!error)
            error = std::current_exception();
    }
    if (error)
        std::rethrow_exception(error);
    co_return false;
}

QCoro::Task<> SettingsNotifier::reloadChoice() {
    QPointer<SettingsNotifier> self(this);
    const std::optional<SettingsState> loaded = co_await m_repository->loadSettings();
    if (!self || !self->m_alive || !loaded)
        co_return;
    SettingsState next = state();
    next.defaultDownloadFileType = loaded->defaultDownloadFileType;
    next.defaultDownloadQualityIntent = loaded->defaultDownloadQualityIntent;
    next.defaultDownloadQualityTarget = loaded->defaultDownloadQualityTarget;
    publish(std::move(next));
}

QCoro::Task<> SettingsNotifier::resetToDefaults() {
    QPointer<SettingsNotifier> self(this);
    std::exception_ptr error;
    try {
        if (!co_await m_repository->clearSettings())
            throw AppException::storage(QStringLiteral("Storage refused the settings reset"));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        const std::optional<SettingsState> loaded = co_await m_repository->loadSettings();
        if (self && self->m_alive) {
            publish(loaded.value_or(SettingsState{}));
            bumpSaveFailed();
            try {
                co_await resolveDownloadPath();
            } catch (...) {
                appLogger().error(QStringLiteral("Failed to resolve the download folder"),
                                  LogError(std::current_exception()));
            }
        }
        std::rethrow_exception(error);
    }
    if (m_applyProxy)
        m_applyProxy(std::nullopt);
    if (!self || !self->m_alive)
        co_return;
    publish(SettingsState{});
    co_await init();
    appLogger().info(text("🔄 Reset settings to defaults"));
}

QCoro::Task<> SettingsNotifier::reloadFromDisk() {
    co_await init();
    appLogger().info(text("📥 Reloaded settings from disk after import"));
}

} // namespace korvel
