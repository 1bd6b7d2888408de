#pragma once

#include "core/database/database_provider.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "core/services/providers/application_service_providers.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "core/storage/preferences/preference_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/download_runtime/wiring/download_queue_providers.h"
#include "features/ytdlp/domain/ytdlp_video_info.h"
#include "features/settings/presentation/settings_providers.h"
#include "features/source_execution/data/ytdlp_live_metadata_probe.h"
#include "features/executions/domain/source_live_admission_slot.h"
#include "features/executions/wiring/execution_port_providers.h"
#include "features/executions/wiring/source_execution_providers.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "features/executions/sources/execution_tables.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "features/url_intake/wiring/url_intake_providers.h"
#include "features/url_intake/presentation/fake_cookie_leases.h"
#include "features/url_intake/presentation/fake_intake_ports.h"
#include "features/url_intake/presentation/recording_notices.h"
#include "notifier_fixture.h"
#include "support/own_temporary_folder.h"

#include <QTest>

namespace korvel::test {

// A provider container with the downloads list in memory, the application
// database in a temporary file, virtual time and preferences in memory: what a
// shell runs over in the tests. Watched streams are live; every one asked is
// on the air, and execution notifications are kept as toasts.
struct ShellContainer {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<FakeQueueStore> store = std::make_shared<FakeQueueStore>();
    std::shared_ptr<FakeLauncher> launcher = std::make_shared<FakeLauncher>(store);
    ExecutionTables executions{clock};
    MemoryStore preferences;
    QStringList liveProbes;
    QStringList executionToasts;
    std::unique_ptr<ProviderContainer> container;

    // `overrides` replace any of the ones below.
    explicit ShellContainer(QList<DownloadEntity> rows = {}, PreferenceEntries settings = {},
                            std::vector<ProviderOverride> overrides = {})
        : preferences(makeMemoryStore(std::move(settings)))
    {
        store->rows = std::move(rows);
        std::vector<ProviderOverride> all{
            sharedPreferencesProvider.overrideWithShared(preferences.store),
            firstLaunchFolderProvider.overrideWithValue(ownTemporaryFolder()),
            clockProvider.overrideWithShared(clock),
            timerSourceProvider.overrideWithShared(timers),
            downloadQueueStoreProvider.overrideWithShared(store),
            downloadLauncherProvider.overrideWithShared(launcher),
            noDownloadVault(),
            homeDownloadControllerProvider.overrideWith([this](ProviderRef& ref) { return offlineHomeFlow(ref); }),
            databaseProvider.overrideWithShared(executions.db),
            sourceLiveMetadataProbeProvider.overrideWith([this](ProviderRef&) {
                return std::make_shared<YtDlpLiveMetadataProbe>([this](QString url, int) -> QCoro::Task<YtDlpVideoInfo> {
                    liveProbes << url;
                    YtDlpVideoInfo info;
                    info.id = url.section(QStringLiteral("v="), 1);
                    info.liveStatus = QStringLiteral("is_live");
                    co_return info;
                });
            }),
            sourceExecutionDesktopProvider.overrideWith([this](ProviderRef&) {
                SourceExecutionDesktop desktop;
                desktop.isFocused = []() -> QCoro::Task<bool> { co_return false; };
                desktop.showToast = [this](QString id, QString, QString, std::function<void()>) -> QCoro::Task<bool> {
                    executionToasts << id;
                    co_return true;
                };
                desktop.openExecution = [](const QString&) {};
                return desktop;
            }),
        };
        all.insert(all.end(), std::make_move_iterator(overrides.begin()), std::make_move_iterator(overrides.end()));
        container = std::make_unique<ProviderContainer>(std::move(all));
    }
    ~ShellContainer() { container->dispose(); }

    // Fires what is due now and lets the loop run, until `done` holds.
    bool driveDueWorkUntil(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] {
            timers->advance(Microseconds(0));
            return done();
        }, 20000);
    }
    // Waits until the database has answered what was asked of it so far and
    // the shell's due work is idle with nothing due now.
    bool settleDueWork(const AppScaffoldState& shell)
    {
        executions.scalar(QStringLiteral("SELECT 1"));
        const auto idle = [&shell] { return !shell.dueWorkRunning(); };
        if (!driveDueWorkUntil(idle))
            return false;
        QCoreApplication::processEvents();
        return driveDueWorkUntil(idle);
    }

    // Nothing here reaches beyond the machine: every address extracts to media
    // with no format to take, so a popup's direct request goes to the home screen.
    // Nothing starts while the network is away.
    struct OfflineStarter final : DownloadStarter {
        QCoro::Task<Result<DownloadEntity>> start(StartDownloadRequest) override {
            co_return Result<DownloadEntity>::failure(AppException::network(QStringLiteral("offline")));
        }
    };

    std::shared_ptr<HomeDownloadController> offlineHomeFlow(ProviderRef& ref) const
    {
        FakeIntakePorts services;
        services.extractVideoInfo = [](ExtractionRequest request) -> QCoro::Task<Result<VideoInfo>> {
            VideoInfo media;
            media.url = request.url;
            co_return Result<VideoInfo>::success(media);
        };
        services.extraction = std::make_shared<ExtractionNotifier>(services.extractVideoInfo, nullptr, timers, clock);
        services.downloads = ref.readShared(downloadsNotifierProvider);
        services.queue = ref.readShared(downloadQueueProvider);
        services.breaker = ref.readShared(circuitBreakerProvider);
        services.timers = timers;
        return services.controller(std::make_shared<OfflineStarter>(), std::make_shared<FakeCookieLeases>(),
                                   std::make_shared<RecordingNotices>(), std::make_shared<IntakePrompter>());
    }
};

} // namespace korvel::test
