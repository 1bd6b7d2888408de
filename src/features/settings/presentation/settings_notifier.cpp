#include "features/settings/presentation/settings_notifier.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "features/settings/domain/proxy_url.h"
#include "features/settings/domain/settings_repository.h"

#include <QFileInfo>
#include <QPointer>
#include <QPromise>
#include <qcorofuture.h>

namespace korvel {

namespace {
QString text(const char* utf8) { return QString::fromUtf8(utf8); }
QString boolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
void info(const char* prefix, const QString& value) { appLogger().info(text(prefix) + value); }
} // namespace

SettingsNotifier::SettingsNotifier(std::shared_ptr<SettingsRepository> repository, FolderResolver firstLaunchFolder,
                                   ProxyApplier applyProxy, QObject* parent)
    : StateNotifier<SettingsState>(SettingsState{}, parent)
    , m_repository(std::move(repository))
    , m_firstLaunchFolder(std::move(firstLaunchFolder))
    , m_applyProxy(std::move(applyProxy))
{
    auto done = std::make_shared<QPromise<void>>();
    done->start();
    m_initialized = done->future();
    [](QPointer<SettingsNotifier> self, std::shared_ptr<QPromise<void>> done) -> QCoro::Task<> {
        co_await self->init();
        done->finish();
    }(this, done);
}

SettingsNotifier::~SettingsNotifier() { m_alive = false; }

void SettingsNotifier::dispose() { m_alive = false; }

void SettingsNotifier::bumpSaved()
{
    ++m_savedMarker;
    Q_EMIT savedMarkerChanged(m_savedMarker);
}

void SettingsNotifier::bumpSaveFailed()
{
    ++m_saveFailedMarker;
    Q_EMIT saveFailedMarkerChanged(m_saveFailedMarker);
}

template <class T>
void SettingsNotifier::takeBack(T SettingsState::*field, const T& written, const T& previous)
{
    if (!m_alive)
        return;
    if (state().*field == written) {
        SettingsState next = state();
        next.*field = previous;
        publish(std::move(next));
    }
    bumpSaveFailed();
}

template <class T, class Write>
QCoro::Task<bool> SettingsNotifier::persist(T SettingsState::*field, T value, Write write)
{
    QPointer<SettingsNotifier> self(this);
    const T previous = state().*field;
    SettingsState next = state();
    next.*field = value;
    publish(std::move(next));

    bool accepted = false;
    std::exception_ptr error;
    try {
        accepted = co_await write(value);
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

template <class Write>
QCoro::Task<> SettingsNotifier::toggle(bool SettingsState::*field, Write write, const char* savedText)
{
    const bool value = !(state().*field);
    if (co_await persist(field, value, std::move(write)))
        info(savedText, boolText(value));
}

QCoro::Task<> SettingsNotifier::init()
{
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
        appLogger().error(QStringLiteral("Failed to initialize settings"), LogError(std::current_exception()));
    }
}

QCoro::Task<> SettingsNotifier::resolveDownloadPath()
{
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

QCoro::Task<bool> SettingsNotifier::updateDownloadPath(QString path)
{
    auto repo = m_repository;
    const bool accepted
        = co_await persist(&SettingsState::downloadPath, path, [repo](QString v) { return repo->saveDownloadPath(v); });
    if (accepted)
        info("💾 Saved download path: ", path);
    co_return accepted;
}

QCoro::Task<> SettingsNotifier::updateMaxConcurrentDownloads(int value)
{
    if (value < 1 || value > 10)
        co_return;
    auto repo = m_repository;
    if (co_await persist(&SettingsState::maxConcurrentDownloads, value,
                         [repo](int v) { return repo->saveMaxConcurrentDownloads(v); }))
        info("💾 Saved max concurrent downloads: ", QString::number(value));
}

QCoro::Task<> SettingsNotifier::updateThemeMode(ThemeMode mode)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::themeMode, mode, [repo](ThemeMode v) { return repo->saveThemeMode(v); }))
        info("💾 Saved theme mode: ", toString(mode));
}

QCoro::Task<> SettingsNotifier::toggleAutoStartDownloads()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::autoStartDownloads, [repo](bool v) { return repo->saveAutoStartDownloads(v); },
                    "💾 Saved auto start downloads: ");
}

QCoro::Task<> SettingsNotifier::updateAutoClipboardDetection(bool enabled)
{
    if (enabled == state().autoClipboardDetection)
        co_return;
    auto repo = m_repository;
    if (co_await persist(&SettingsState::autoClipboardDetection, enabled,
                         [repo](bool v) { return repo->saveAutoClipboardDetection(v); }))
        info("💾 Saved auto clipboard detection: ", boolText(enabled));
}

QCoro::Task<> SettingsNotifier::toggleAutoClipboardDetection()
{
    co_await updateAutoClipboardDetection(!state().autoClipboardDetection);
}

QCoro::Task<> SettingsNotifier::toggleUsePlatformSubfolders()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::usePlatformSubfolders,
                    [repo](bool v) { return repo->saveUsePlatformSubfolders(v); }, "💾 Saved use platform subfolders: ");
}

QCoro::Task<> SettingsNotifier::toggleNotifications()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::notificationsEnabled, [repo](bool v) { return repo->saveNotificationsEnabled(v); },
                    "💾 Saved notifications enabled: ");
}

QCoro::Task<> SettingsNotifier::setMinimizeToTray(bool value)
{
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

QCoro::Task<> SettingsNotifier::updateVideoCodecPreference(VideoCodecPreference value)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::videoCodecPreference, value,
                         [repo](VideoCodecPreference v) { return repo->saveVideoCodecPreference(v); }))
        info("💾 Saved video codec preference: ", displayName(value));
}

QCoro::Task<> SettingsNotifier::updateAudioCodecPreference(AudioCodecPreference value)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::audioCodecPreference, value,
                         [repo](AudioCodecPreference v) { return repo->saveAudioCodecPreference(v); }))
        info("💾 Saved audio codec preference: ", displayName(value));
}

QCoro::Task<> SettingsNotifier::updateContainerFormatPreference(ContainerFormatPreference value)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::containerFormatPreference, value,
                         [repo](ContainerFormatPreference v) { return repo->saveContainerFormatPreference(v); }))
        info("💾 Saved container format preference: ", displayName(value));
}

QCoro::Task<> SettingsNotifier::updateFpsPreference(FpsPreference value)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::fpsPreference, value,
                         [repo](FpsPreference v) { return repo->saveFpsPreference(v); }))
        info("💾 Saved FPS preference: ", displayName(value));
}

QCoro::Task<> SettingsNotifier::updateMaxResolution(int value)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::maxResolution, value, [repo](int v) { return repo->saveMaxResolution(v); }))
        info("💾 Saved max resolution: ", value == 0 ? QStringLiteral("Unlimited") : QString::number(value) + u'p');
}

QCoro::Task<> SettingsNotifier::toggleSubtitles()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::subtitlesEnabled, [repo](bool v) { return repo->saveSubtitlesEnabled(v); },
                    "💾 Saved subtitles enabled: ");
}

QCoro::Task<> SettingsNotifier::updateSubtitlesLanguages(QStringList languages)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::subtitlesLanguages, languages,
                         [repo](QStringList v) { return repo->saveSubtitlesLanguages(v); }))
        info("💾 Saved subtitles languages: ", QStringLiteral("[") + languages.join(QStringLiteral(", ")) + u']');
}

QCoro::Task<> SettingsNotifier::updateSubtitlesFormat(QString format)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::subtitlesFormat, format,
                         [repo](QString v) { return repo->saveSubtitlesFormat(v); }))
        info("💾 Saved subtitles format: ", format);
}

QCoro::Task<> SettingsNotifier::toggleEmbedSubtitles()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::embedSubtitles, [repo](bool v) { return repo->saveEmbedSubtitles(v); },
                    "💾 Saved embed subtitles: ");
}

QCoro::Task<> SettingsNotifier::toggleIncludeAutoSubs()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::includeAutoSubs, [repo](bool v) { return repo->saveIncludeAutoSubs(v); },
                    "💾 Saved include auto subs: ");
}

QCoro::Task<> SettingsNotifier::toggleWriteThumbnail()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::writeThumbnail, [repo](bool v) { return repo->saveWriteThumbnail(v); },
                    "💾 Saved write thumbnail: ");
}

QCoro::Task<> SettingsNotifier::toggleEmbedThumbnail()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::embedThumbnail, [repo](bool v) { return repo->saveEmbedThumbnail(v); },
                    "💾 Saved embed thumbnail: ");
}

QCoro::Task<> SettingsNotifier::toggleEmbedMetadata()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::embedMetadata, [repo](bool v) { return repo->saveEmbedMetadata(v); },
                    "💾 Saved embed metadata: ");
}

QCoro::Task<> SettingsNotifier::toggleEmbedChapters()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::embedChapters, [repo](bool v) { return repo->saveEmbedChapters(v); },
                    "💾 Saved embed chapters: ");
}

QCoro::Task<> SettingsNotifier::toggleSponsorBlock()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::sponsorBlockEnabled, [repo](bool v) { return repo->saveSponsorBlockEnabled(v); },
                    "💾 Saved SponsorBlock enabled: ");
}

QCoro::Task<> SettingsNotifier::updateSponsorBlockAction(QString action)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::sponsorBlockAction, action,
                         [repo](QString v) { return repo->saveSponsorBlockAction(v); }))
        info("💾 Saved SponsorBlock action: ", action);
}

QCoro::Task<> SettingsNotifier::updateSponsorBlockCategories(QStringList categories)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::sponsorBlockCategories, categories,
                         [repo](QStringList v) { return repo->saveSponsorBlockCategories(v); }))
        info("💾 Saved SponsorBlock categories: ",
             QStringLiteral("[") + categories.join(QStringLiteral(", ")) + u']');
}

QCoro::Task<> SettingsNotifier::toggleForceRemux()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::forceRemux, [repo](bool v) { return repo->saveForceRemux(v); },
                    "💾 Saved force remux: ");
}

QCoro::Task<> SettingsNotifier::toggleTiktokRemoveWatermark()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::tiktokRemoveWatermark,
                    [repo](bool v) { return repo->saveTiktokRemoveWatermark(v); }, "💾 Saved TikTok remove watermark: ");
}

QCoro::Task<> SettingsNotifier::updateProxyUrl(std::optional<QString> url)
{
    std::optional<QString> value;
    if (url && !url->trimmed().isEmpty()) {
        value = normalizeProxyUrl(url);
        if (!value)
            co_return;
    }
    auto repo = m_repository;
    if (!co_await persist(&SettingsState::proxyUrl, value,
                          [repo](std::optional<QString> v) { return repo->saveProxyUrl(v); }))
        co_return;
    if (m_applyProxy)
        m_applyProxy(value);
    info("💾 Saved proxy URL: ", value ? QStringLiteral("configured") : QStringLiteral("disabled"));
}

QCoro::Task<> SettingsNotifier::updateProxyList(QStringList entries)
{
    QStringList normalized;
    for (const QString& entry : entries) {
        if (entry.trimmed().isEmpty())
            continue;
        const auto url = normalizeProxyUrl(entry);
        if (!url)
            co_return;
        normalized.append(*url);
    }
    auto repo = m_repository;
    if (co_await persist(&SettingsState::proxyList, normalized,
                         [repo](QStringList v) { return repo->saveProxyList(v); }))
        info("💾 Saved proxy list: ", QString::number(normalized.size()) + QStringLiteral(" entries"));
}

QCoro::Task<> SettingsNotifier::toggleGeoBypass()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::geoBypass, [repo](bool v) { return repo->saveGeoBypass(v); },
                    "💾 Saved geo-bypass: ");
}

QCoro::Task<> SettingsNotifier::updateGeoBypassCountry(std::optional<QString> country)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::geoBypassCountry, country,
                         [repo](std::optional<QString> v) { return repo->saveGeoBypassCountry(v); }))
        info("💾 Saved geo-bypass country: ", country.value_or(QStringLiteral("auto")));
}

QCoro::Task<> SettingsNotifier::updateSocketTimeout(int seconds)
{
    if (seconds < 10 || seconds > 120)
        co_return;
    auto repo = m_repository;
    if (co_await persist(&SettingsState::socketTimeout, seconds, [repo](int v) { return repo->saveSocketTimeout(v); }))
        info("💾 Saved socket timeout: ", QString::number(seconds) + u's');
}

QCoro::Task<> SettingsNotifier::updateMaxRetries(int value)
{
    if (value < 1 || value > 10)
        co_return;
    auto repo = m_repository;
    if (co_await persist(&SettingsState::maxRetries, value, [repo](int v) { return repo->saveMaxRetries(v); }))
        info("💾 Saved max retries: ", QString::number(value));
}

QCoro::Task<> SettingsNotifier::updateHttpChunkSizeMb(int megabytes)
{
    if (megabytes < 1 || megabytes > 50)
        co_return;
    auto repo = m_repository;
    if (co_await persist(&SettingsState::httpChunkSizeMb, megabytes,
                         [repo](int v) { return repo->saveHttpChunkSizeMb(v); }))
        info("💾 Saved HTTP chunk size: ", QString::number(megabytes) + QStringLiteral("MB"));
}

QCoro::Task<> SettingsNotifier::updateDownloadsViewMode(QString mode)
{
    auto repo = m_repository;
    co_await persist(&SettingsState::downloadsViewMode, mode, [repo](QString v) { return repo->saveDownloadsViewMode(v); });
}

QCoro::Task<> SettingsNotifier::updatePostDownloadAction(PostDownloadAction action)
{
    auto repo = m_repository;
    co_await persist(&SettingsState::postDownloadAction, action,
                     [repo](PostDownloadAction v) { return repo->savePostDownloadAction(v); });
}

QCoro::Task<> SettingsNotifier::toggleBackgroundAudioEnabled()
{
    auto repo = m_repository;
    co_await toggle(&SettingsState::backgroundAudioEnabled,
                    [repo](bool v) { return repo->saveBackgroundAudioEnabled(v); }, "💾 Saved background audio enabled: ");
}

QCoro::Task<> SettingsNotifier::updateGlobalBandwidthLimit(int kbps)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::globalBandwidthLimit, kbps,
                         [repo](int v) { return repo->saveGlobalBandwidthLimit(v); }))
        info("💾 Saved global bandwidth limit: ",
             kbps == 0 ? QStringLiteral("unlimited") : QString::number(kbps) + QStringLiteral(" KB/s"));
}

QCoro::Task<> SettingsNotifier::updateWifiOnlyMode(bool value)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::wifiOnlyMode, value, [repo](bool v) { return repo->saveWifiOnlyMode(v); }))
        info("💾 Saved WiFi-only mode: ", boolText(value));
}

QCoro::Task<> SettingsNotifier::updateAdaptiveSegments(bool value)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::adaptiveSegments, value,
                         [repo](bool v) { return repo->saveAdaptiveSegments(v); }))
        info("💾 Saved adaptive segments: ", boolText(value));
}

QCoro::Task<> SettingsNotifier::updateQuietHoursEnabled(bool value)
{
    auto repo = m_repository;
    if (co_await persist(&SettingsState::quietHoursEnabled, value,
                         [repo](bool v) { return repo->saveQuietHoursEnabled(v); }))
        info("💾 Saved quiet hours enabled: ", boolText(value));
}

QCoro::Task<> SettingsNotifier::updateQuietHoursStart(int minute)
{
    const int value = std::clamp(minute, 0, 1439);
    auto repo = m_repository;
    if (co_await persist(&SettingsState::quietHoursStart, value, [repo](int v) { return repo->saveQuietHoursStart(v); }))
        info("💾 Saved quiet hours start minute: ", QString::number(value));
}

QCoro::Task<> SettingsNotifier::updateQuietHoursEnd(int minute)
{
    const int value = std::clamp(minute, 0, 1439);
    auto repo = m_repository;
    if (co_await persist(&SettingsState::quietHoursEnd, value, [repo](int v) { return repo->saveQuietHoursEnd(v); }))
        info("💾 Saved quiet hours end minute: ", QString::number(value));
}

QCoro::Task<> SettingsNotifier::updateQuietHoursBandwidthKbps(int kbps)
{
    const int value = std::clamp(kbps, 64, 102400);
    auto repo = m_repository;
    if (co_await persist(&SettingsState::quietHoursBandwidthKbps, value,
                         [repo](int v) { return repo->saveQuietHoursBandwidthKbps(v); }))
        info("💾 Saved quiet hours bandwidth: ", QString::number(value) + QStringLiteral(" KB/s"));
}

QCoro::Task<> SettingsNotifier::updateDefaultDownloadSelection(DownloadFileType fileType, DownloadQualityIntent intent,
                                                               std::optional<PortableQualityTarget> target)
{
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

QCoro::Task<> SettingsNotifier::runSelectionUpdate(std::optional<QFuture<void>> predecessor, DownloadFileType fileType,
                                                   DownloadQualityIntent intent,
                                                   std::optional<PortableQualityTarget> target)
{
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
        appLogger().info(text("💾 Saved default download selection: ") + toString(fileType) + u'/' + toString(intent));
        co_return;
    }
    if (!error)
        appLogger().warning(text("⚠️ Setting not saved, storage refused the write"));
    if (self && self->m_alive) {
        const SettingsState& now = state();
        if (now.defaultDownloadFileType == fileType && now.defaultDownloadQualityIntent == intent
            && now.defaultDownloadQualityTarget == target) {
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
                                                   std::optional<PortableQualityTarget> target)
{
    const DownloadFileType previousType = snapshot.defaultDownloadFileType;
    const DownloadQualityIntent previousIntent = snapshot.defaultDownloadQualityIntent;
    auto repo = m_repository;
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

QCoro::Task<> SettingsNotifier::reloadChoice()
{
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

QCoro::Task<> SettingsNotifier::resetToDefaults()
{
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

QCoro::Task<> SettingsNotifier::reloadFromDisk()
{
    co_await init();
    appLogger().info(text("📥 Reloaded settings from disk after import"));
}

} // namespace korvel
