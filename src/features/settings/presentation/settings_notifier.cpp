#include "features/settings/presentation/settings_notifier.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "core/utils/async/detach.h"
#include "features/settings/domain/proxy_url.h"
#include "features/settings/domain/settings_catalog.h"
#include "features/settings/domain/settings_texts.h"

#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <qcorofuture.h>

namespace korvel {

namespace S = Settings;

namespace {
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}
// How a value reads in the log line of an accepted write.
template <class T>
QString describeValue(const T& value) {
    if constexpr (std::is_same_v<T, bool>)
        return value ? QStringLiteral("true") : QStringLiteral("false");
    else if constexpr (std::is_same_v<T, int>)
        return QString::number(value);
    else if constexpr (std::is_same_v<T, QStringList>)
        return QStringLiteral("[") + value.join(QStringLiteral(", ")) + u']';
    else if constexpr (requires { displayName(value); })
        return displayName(value);
    else if constexpr (std::is_enum_v<T>)
        return toString(value);
    else if constexpr (std::is_convertible_v<T, QString>)
        return value;
    else
        return QString();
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
    detach(start(this, done), this);
}

QCoro::Task<> SettingsNotifier::start(QPointer<SettingsNotifier> self, std::shared_ptr<QPromise<void>> done) {
    if (self)
        co_await self->init();
    done->finish();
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

template <class T>
QCoro::Task<bool> SettingsNotifier::persist(const Setting<T>& setting, T value) {
    QPointer<SettingsNotifier> self(this);
    const T previous = state().*setting.field;
    SettingsState next = state();
    next.*setting.field = value;
    publish(std::move(next));

    // The write finishes even when the notifier goes away meanwhile.
    const std::shared_ptr<SettingsRepository> repository = m_repository;
    bool accepted = false;
    std::exception_ptr error;
    try {
        accepted = co_await (repository.get()->*setting.save)(value);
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
        takeBack(setting.field, value, previous);
    if (error)
        std::rethrow_exception(error);
    co_return false;
}

template <class T>
QCoro::Task<bool> SettingsNotifier::change(const Setting<T>& setting, T value) {
    T admitted = value;
    if constexpr (std::is_same_v<T, int>) {
        const std::optional<int> inBounds = setting.bounds.admit(value);
        if (!inBounds)
            co_return false;
        admitted = *inBounds;
    }
    const bool accepted = co_await persist(setting, admitted);
    if (accepted && setting.savedLog)
        info(setting.savedLog, setting.describe ? setting.describe(admitted) : describeValue(admitted));
    co_return accepted;
}

QCoro::Task<> SettingsNotifier::toggle(const Setting<bool>& setting) {
    co_await change(setting, !(state().*setting.field));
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
    return change(S::downloadPath, std::move(path));
}
QCoro::Task<> SettingsNotifier::updateMaxConcurrentDownloads(int value) {
    co_await change(S::maxConcurrentDownloads, value);
}
QCoro::Task<> SettingsNotifier::updateThemeMode(ThemeMode mode) {
    co_await change(S::themeMode, mode);
}
QCoro::Task<> SettingsNotifier::toggleAutoStartDownloads() {
    return toggle(S::autoStartDownloads);
}
QCoro::Task<> SettingsNotifier::updateAutoClipboardDetection(bool enabled) {
    if (enabled != state().autoClipboardDetection)
        co_await change(S::autoClipboardDetection, enabled);
}
QCoro::Task<> SettingsNotifier::toggleAutoClipboardDetection() {
    return updateAutoClipboardDetection(!state().autoClipboardDetection);
}
QCoro::Task<> SettingsNotifier::toggleUsePlatformSubfolders() {
    return toggle(S::usePlatformSubfolders);
}
QCoro::Task<> SettingsNotifier::toggleNotifications() {
    return toggle(S::notificationsEnabled);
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
    co_await change(S::videoCodecPreference, value);
}
QCoro::Task<> SettingsNotifier::updateAudioCodecPreference(AudioCodecPreference value) {
    co_await change(S::audioCodecPreference, value);
}
QCoro::Task<> SettingsNotifier::updateContainerFormatPreference(ContainerFormatPreference value) {
    co_await change(S::containerFormatPreference, value);
}
QCoro::Task<> SettingsNotifier::updateFpsPreference(FpsPreference value) {
    co_await change(S::fpsPreference, value);
}
QCoro::Task<> SettingsNotifier::updateMaxResolution(int value) {
    co_await change(S::maxResolution, value);
}
QCoro::Task<> SettingsNotifier::toggleSubtitles() {
    return toggle(S::subtitlesEnabled);
}
QCoro::Task<> SettingsNotifier::updateSubtitlesLanguages(QStringList languages) {
    co_await change(S::subtitlesLanguages, std::move(languages));
}
QCoro::Task<> SettingsNotifier::updateSubtitlesFormat(QString format) {
    co_await change(S::subtitlesFormat, std::move(format));
}
QCoro::Task<> SettingsNotifier::toggleEmbedSubtitles() {
    return toggle(S::embedSubtitles);
}
QCoro::Task<> SettingsNotifier::toggleIncludeAutoSubs() {
    return toggle(S::includeAutoSubs);
}
QCoro::Task<> SettingsNotifier::toggleWriteThumbnail() {
    return toggle(S::writeThumbnail);
}
QCoro::Task<> SettingsNotifier::toggleEmbedThumbnail() {
    return toggle(S::embedThumbnail);
}
QCoro::Task<> SettingsNotifier::toggleEmbedMetadata() {
    return toggle(S::embedMetadata);
}
QCoro::Task<> SettingsNotifier::toggleEmbedChapters() {
    return toggle(S::embedChapters);
}
QCoro::Task<> SettingsNotifier::toggleSponsorBlock() {
    return toggle(S::sponsorBlockEnabled);
}
QCoro::Task<> SettingsNotifier::updateSponsorBlockAction(QString action) {
    co_await change(S::sponsorBlockAction, std::move(action));
}
QCoro::Task<> SettingsNotifier::updateSponsorBlockCategories(QStringList categories) {
    co_await change(S::sponsorBlockCategories, std::move(categories));
}
QCoro::Task<> SettingsNotifier::toggleForceRemux() {
    return toggle(S::forceRemux);
}
QCoro::Task<> SettingsNotifier::toggleTiktokRemoveWatermark() {
    return toggle(S::tiktokRemoveWatermark);
}

QCoro::Task<> SettingsNotifier::updateProxyUrl(std::optional<QString> url) {
    std::optional<QString> value;
    if (url && !url->trimmed().isEmpty()) {
        value = normalizeProxyUrl(url);
        if (!value)
            co_return;
    }
    QPointer<SettingsNotifier> self(this);
    auto awaiting = change(S::proxyUrl, value);
    if (!co_await std::move(awaiting) || !self)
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
    auto awaiting = change(S::proxyList, normalized);
    if (co_await std::move(awaiting))
        info("💾 Saved proxy list: ", QString::number(normalized.size()) + QStringLiteral(" entries"));
}

QCoro::Task<> SettingsNotifier::toggleGeoBypass() {
    return toggle(S::geoBypass);
}
QCoro::Task<> SettingsNotifier::updateGeoBypassCountry(std::optional<QString> country) {
    co_await change(S::geoBypassCountry, std::move(country));
}
QCoro::Task<> SettingsNotifier::updateSocketTimeout(int seconds) {
    co_await change(S::socketTimeout, seconds);
}
QCoro::Task<> SettingsNotifier::updateMaxRetries(int value) {
    co_await change(S::maxRetries, value);
}
QCoro::Task<> SettingsNotifier::updateHttpChunkSizeMb(int megabytes) {
    co_await change(S::httpChunkSizeMb, megabytes);
}
QCoro::Task<> SettingsNotifier::updateDownloadsViewMode(QString mode) {
    co_await change(S::downloadsViewMode, std::move(mode));
}
QCoro::Task<> SettingsNotifier::updatePostDownloadAction(PostDownloadAction action) {
    co_await change(S::postDownloadAction, action);
}
QCoro::Task<> SettingsNotifier::toggleBackgroundAudioEnabled() {
    return toggle(S::backgroundAudioEnabled);
}
QCoro::Task<> SettingsNotifier::updateGlobalBandwidthLimit(int kbps) {
    co_await change(S::globalBandwidthLimit, kbps);
}
QCoro::Task<> SettingsNotifier::updateWifiOnlyMode(bool value) {
    co_await change(S::wifiOnlyMode, value);
}
QCoro::Task<> SettingsNotifier::updateAdaptiveSegments(bool value) {
    co_await change(S::adaptiveSegments, value);
}
QCoro::Task<> SettingsNotifier::updateQuietHoursEnabled(bool value) {
    co_await change(S::quietHoursEnabled, value);
}
QCoro::Task<> SettingsNotifier::updateQuietHoursStart(int minute) {
    co_await change(S::quietHoursStart, minute);
}
QCoro::Task<> SettingsNotifier::updateQuietHoursEnd(int minute) {
    co_await change(S::quietHoursEnd, minute);
}
QCoro::Task<> SettingsNotifier::updateQuietHoursBandwidthKbps(int kbps) {
    co_await change(S::quietHoursBandwidthKbps, kbps);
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
    // The undo writes must run even when the notifier goes away meanwhile.
    const std::shared_ptr<SettingsRepository> repo = m_repository;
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
        auto awaiting = m_repository->clearSettings();
        if (!co_await std::move(awaiting))
            throw AppException::storage(QStringLiteral("Storage refused the settings reset"));
    } catch (...) {
        error = std::current_exception();
    }
    if (error) {
        if (!self)
            std::rethrow_exception(error);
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
    if (!self)
        co_return;
    if (m_applyProxy)
        m_applyProxy(std::nullopt);
    if (!m_alive)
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
