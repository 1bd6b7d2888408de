#pragma once

#include "core/config/brand_config.h"
#include "features/settings/data/settings_fixture.h"
#include "features/settings/data/settings_repository_impl.h"
#include "features/auto_launch/domain/auto_launch_service.h"
#include "features/auto_launch/presentation/auto_launch_controller.h"
#include "features/browser/data/browser_stored_list.h"
#include "features/browser/presentation/browser_switch.h"
#include "features/settings/data/telemetry_consent_store.h"
#include "core/services/backend/telemetry_policy.h"
#include "features/settings/presentation/telemetry_switches_notifier.h"
#include "features/browser/presentation/search_engine.h"
#include "features/conversion/presentation/studio_output_dir.h"
#include "features/playback_state/domain/hardware_decode.h"
#include "features/settings/presentation/settings_files_flow.h"
#include "features/settings/presentation/settings_notifier.h"
#include "features/settings/presentation/playlist_organization_suggestions.h"
#include "features/settings/presentation/settings_quality_fallback.h"
#include "features/settings/presentation/settings_screen_services.h"
#include "features/settings/presentation/settings_section.h"
#include "features/settings/wiring/service_extraction_cache.h"
#include "core/update/app_update_check_coordinator.h"
#include "features/settings/data/browser_cookie_import_service.h"
#include "features/settings/data/stored_settings_backup_file.h"
#include "features/extraction/data/extraction_cache/extraction_cache_service.h"
#include "support/manual_clock.h"

#include <QDir>
#include <QFuture>
#include <QPromise>

#include <QTemporaryDir>
#include <qcorofuture.h>

namespace korvel::test {
using namespace Qt::Literals::StringLiterals;

// A launch-at-login registration in memory that refuses changes on request.
class MemoryAutoLaunch final : public AutoLaunchService {
public:
    bool registered = false;
    bool refuses = false;
    QCoro::Task<> initialize(QString, QString, QString, QStringList) override { co_return; }
    QCoro::Task<bool> isEnabled() override { co_return registered; }
    QCoro::Task<bool> enable() override { co_return change(true); }
    QCoro::Task<bool> disable() override { co_return change(false); }

private:
    bool change(bool on)
    {
        if (refuses)
            return false;
        registered = on;
        return true;
    }
};

// A loaded settings notifier over a memory store, the section request,
// manual timers, the other features' values over the same store and a
// folder picker that answers what the test says: what the settings screen
// takes from the container.
// The screenshots' language: KORVEL_SHOT_LOCALE (ar for the right-to-left set), else English.
inline QString shotLocale()
{
    return qEnvironmentVariable("KORVEL_SHOT_LOCALE", QStringLiteral("en_US"));
}

struct SettingsScreenFixture {
    QTemporaryDir downloads;
    DatasourceFixture data;
    KorvelBrand brand;
    std::shared_ptr<SettingsNotifier> notifier;
    std::shared_ptr<SettingsSectionRequest> request = std::make_shared<SettingsSectionRequest>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    std::unique_ptr<SettingsScreenServices> services;
    SettingsPageSources pages;
    std::shared_ptr<StudioOutputDirNotifier> studio;
    // What the picker answers, and the start folder it was last opened at.
    std::optional<QString> picked;
    bool pickerFails = false;
    std::optional<QString> pickerStart;
    int pickerOpened = 0;
    int qualityFallbackReads = 0;
    NotificationPermissionStatus permission = NotificationPermissionStatus::granted;
    int permissionChecks = 0;
    int settingsOpened = 0;
    std::shared_ptr<MemoryAutoLaunch> autoLaunch = std::make_shared<MemoryAutoLaunch>();
    // The home the browsers are looked for in, and the extraction cache's folder.
    QTemporaryDir home;
    QString cacheFolder;
    int cookieSourceChanges = 0;
    // What the save and open dialogs answer; an open dialog waits for
    // `openHeld` while it is set.
    std::optional<QString> savePath;
    std::optional<QString> openPath;
    std::optional<QFuture<void>> openHeld;
    int presetReloads = 0;
    AppUpdateCheckOutcome updateOutcome = AppUpdateCheckOutcome::upToDate;
    std::optional<QFuture<void>> updateHeld;
    int updateDialogs = 0;
    // Update checks that have given their answer.
    int updateChecksAnswered = 0;
    bool openerAccepts = true;
    QList<QUrl> opened;

    // `libraryBrand`: the brand shows the playlist suggestions switch.
    explicit SettingsScreenFixture(PreferenceEntries initial = {}, bool libraryBrand = false)
        : data(std::move(initial))
    {
        const QString folder = downloads.path();
        notifier = std::make_shared<SettingsNotifier>(
            std::make_shared<SettingsStore>(),
            std::make_shared<SettingsRepositoryImpl>(data.datasource, brand), [folder] { return folder; },
            [](const std::optional<QString>&) {});
        QFuture<void> loaded = notifier->initialized();
        QCoro::waitFor([](QFuture<void> done) -> QCoro::Task<> { co_await done; }(loaded));
        const std::shared_ptr<PreferenceStore> shared = data.memory.store;
        pages.hardwareDecode = std::make_shared<HardwareDecodeNotifier>(shared);
        studio = std::make_shared<StudioOutputDirNotifier>(shared, [] { return std::optional<QString>(); });
        pages.studioFolder = {.dir = [s = studio] { return s->dir(); },
                              .setDir = [s = studio](QString dir) { return s->setDir(std::move(dir)); },
                              .notifier = studio};
        pages.searchEngine = std::make_shared<SearchEngineNotifier>(shared);
        pages.adBlock = std::make_shared<BrowserSwitchNotifier>(shared, u"browser_ad_block_enabled"_s);
        pages.popupBlock = std::make_shared<BrowserSwitchNotifier>(shared, u"browser_popup_block_enabled"_s);
        pages.mediaSniffing = std::make_shared<BrowserSwitchNotifier>(shared, u"browser_media_sniffing_enabled"_s);
        pages.httpsEnforcement = std::make_shared<BrowserSwitchNotifier>(shared, u"browser_https_enforcement_enabled"_s);
        pages.browserHistory = std::make_shared<BrowserHistoryService>(shared);
        pages.browserBookmarks = std::make_shared<BrowserBookmarkService>(shared);
        pages.qualityFallback = std::make_shared<SettingsQualityFallback>(
            shared, [shared] { return shared->getBool(u"quality_fallback_enabled"_s).value_or(true); },
            [this] { ++qualityFallbackReads; });
        pages.playlistSuggestions = std::make_shared<PlaylistOrganizationSuggestions>(shared);
        pages.showsPlaylistSuggestions = libraryBrand;
        pages.sharing = std::make_shared<TelemetrySwitchesNotifier>(std::make_shared<TelemetryPolicy>(),
                                                                    std::make_shared<TelemetryConsentStore>(shared));
        pages.general.checkPermission = [this]() -> QCoro::Task<NotificationPermissionStatus> {
            ++permissionChecks;
            co_return permission;
        };
        pages.general.openNotificationSettings = [this]() -> QCoro::Task<> {
            ++settingsOpened;
            co_return;
        };
        pages.general.autoLaunch = std::make_shared<AutoLaunchController>(
            autoLaunch, AutoLaunchController::Target{true, u"Korvel"_s, u"/usr/bin/korvel"_s, u"korvel"_s});
        pages.general.platform = DesktopAutoLaunchPlatform::linuxDesktop;
        pages.clock = timers->clock();
        pages.folders = SettingsFolderPorts::onDisk(timers, u"Korvel App Downloader"_s);
        pages.folders.pickFolder = [this](QString, std::optional<QString> start) -> QCoro::Task<std::optional<QString>> {
            ++pickerOpened;
            pickerStart = start;
            if (pickerFails)
                throw std::runtime_error("no portal");
            // A copy: the task takes what it is given.
            std::optional<QString> answer = picked;
            co_return answer;
        };
        cacheFolder = home.filePath(u"cache"_s);
        pages.advanced = advancedSources(shared);
        services = std::make_unique<SettingsScreenServices>(notifier, request, timers, pages);
    }
    SettingsAdvancedSources advancedSources(const std::shared_ptr<PreferenceStore>& shared)
    {
        SettingsAdvancedSources advanced;
        const QByteArray homePath = home.path().toUtf8();
        advanced.cookies = std::make_shared<BrowserCookieImportService>(
            shared, [homePath](const char* name) { return qstrcmp(name, "HOME") == 0 ? QString::fromUtf8(homePath) : QString(); });
        advanced.cookieSourceChanged = [this] { ++cookieSourceChanges; };
        const auto cache = std::make_shared<ExtractionCacheService>(cacheFolder, ExtractionCacheService::defaultMaxAge,
                                                                    ExtractionCacheService::defaultMaxSizeBytes,
                                                                    timers->clock(), RuntimeLog());
        advanced.cache = std::make_shared<ServiceExtractionCache>(cache);
        advanced.data.preferences = shared;
        advanced.data.backup = std::make_shared<StoredSettingsBackupFile>(shared);
        advanced.data.hardwareDecode = pages.hardwareDecode;
        advanced.data.qualityFallback = pages.qualityFallback;
        advanced.data.playlistSuggestions = pages.playlistSuggestions;
        advanced.data.saveFile = [this](QString, QString) -> QCoro::Task<std::optional<QString>> {
            std::optional<QString> answer = savePath;
            co_return answer;
        };
        advanced.data.openFile = [this](QString) -> QCoro::Task<std::optional<QString>> {
            if (openHeld) {
                QFuture<void> held = *openHeld;
                co_await held;
            }
            std::optional<QString> answer = openPath;
            co_return answer;
        };
        advanced.data.presetsChanged = [this] { ++presetReloads; };
        advanced.data.clock = timers->clock();
        // Every fixture's folders lie there, so a backup moves between fixtures.
        advanced.data.allowedRoots = {QDir::tempPath()};
        advanced.about.checkForUpdates = [this]() -> QCoro::Task<AppUpdateCheckOutcome> {
            if (updateHeld) {
                QFuture<void> held = *updateHeld;
                co_await held;
            }
            ++updateChecksAnswered;
            co_return updateOutcome;
        };
        advanced.about.showUpdateDialog = [this] { ++updateDialogs; };
        advanced.about.openUrl = [this](const QUrl& url) {
            opened.append(url);
            return openerAccepts;
        };
        return advanced;
    }
    PreferenceStore& store() { return data.store(); }
    void refuseWrites(bool refuse) { data.memory.backend->setRefuseWrites(refuse); }
    std::unique_ptr<SettingsFilesFlow> filesFlow() { return std::unique_ptr<SettingsFilesFlow>(services->openFilesPage(nullptr)); }
};

} // namespace korvel::test
