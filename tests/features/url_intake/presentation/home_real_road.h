/*
 * Wires a working home road for tests out of the yt-dlp data source, a download store, the
 * downloads notifier and the controller, with fakes at the edges. The `HomeRoad` constructor does
 * the wiring in a fixed order: folders and settings, extractor, notifier with its queue, road,
 * executions, controller. Extraction and row creation reach the controller through the callables
 * of `FakeIntakePorts`. Those callables capture the `HomeRoad` by address, so it must stay in
 * place while its road is in use.
 */
#pragma once

#include "core/platform/monotonic_clock.h"
#include "core/platform/timer_source.h"
#include "core/providers/provider_container.h"
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "extraction_fakes.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/extraction/domain/usecases/extract_video_info_use_case.h"
#include "features/download_runtime/wiring/cookie_lease_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/download_runtime/data/download_store/repository_queue_store.h"
#include "features/settings/domain/builtin_presets.h"
#include "features/url_intake/presentation/home_download_controller.h"
#include "fake_cookie_leases.h"
#include "support/answered_cookie_snapshots.h"
#include "support/fixed_random.h"
#include "fake_intake_ports.h"
#include "queue_parts.h"
#include "quiet_notifier_outlets.h"
#include "recording_notices.h"
#include "recording_prompter.h"
#include "run_fixture.h"
#include "ytdlp_fixture.h"

#include <QDir>

namespace korvel::test {

using namespace Qt::Literals::StringLiterals;

// Rows are started only by the start use case here; the queue never needs a launcher.
class NoLauncher final : public DownloadLauncher {
public:
    // Refusing instead of asserting means a stray launch shows up as a failed result with the text
    // "no launcher".
    QCoro::Task<Result<QString>> launchQueued(DownloadEntity) override { co_return refused(); }
    QCoro::Task<Result<QString>> retry(DownloadEntity, RetryLaunch) override { co_return refused(); }

private:
    static Result<QString> refused() { return Result<QString>::failure(AppException::download(u"no launcher"_s)); }
};

// Nothing here cancels or removes a row; a command that came anyway is refused.
class NoCommands final : public DownloadCommandPort {
public:
    // The single commands refuse with a typed failure, while the batch moves and renames below
    // return a default outcome, as their return type isn't a `Result`.
    QCoro::Task<Result<std::monostate>> pause(qint64) override { co_return refused<std::monostate>(); }
    QCoro::Task<Result<std::monostate>> resume(qint64) override { co_return refused<std::monostate>(); }
    QCoro::Task<Result<std::monostate>> cancel(qint64) override { co_return refused<std::monostate>(); }
    QCoro::Task<Result<std::monostate>> deleteDownload(qint64, bool, bool) override {
        co_return refused<std::monostate>();
    }
    QCoro::Task<Result<std::monostate>> stopAndSave(qint64) override { co_return refused<std::monostate>(); }
    QCoro::Task<Result<std::monostate>> stopStalledForRestart(qint64) override { co_return refused<std::monostate>(); }
    QCoro::Task<Result<int>> deleteFailedDownloads(bool, QSet<qint64>) override { co_return refused<int>(); }
    QCoro::Task<Result<int>> deleteCompletedDownloads(bool) override { co_return refused<int>(); }
    QCoro::Task<DownloadBatchOutcome> moveFiles(QList<qint64>, QString) override { co_return {}; }
    QCoro::Task<DownloadBatchOutcome> renameFiles(QList<qint64>, QString) override { co_return {}; }
    void clearWatchProgress(qint64) override {}

private:
    // A template because the refused commands differ in their success type, either
    // `std::monostate` or `int`.
    template <class T> static Result<T> refused() { return Result<T>::failure(AppException::download(u"no commands"_s)); }
};

// Fills the id, the active preset and the current configuration from the same built-in preset, so
// the state is consistent and shows no unsaved difference between preset and configuration.
inline ActivePresetState defaultPreset() {
    ActivePresetState state;
    state.activePreset = defaultBuiltinPreset();
    state.activePresetId = state.activePreset.id;
    state.currentConfig = state.activePreset;
    return state;
}

// The whole home road on real parts: yt-dlp, the download store on a
// database file, the downloads state and the controller.
struct HomeRoad {
    // Declared first because `source` takes over its data source and `run` builds its engine on
    // `source`. Once `source` is initialised, use that member; `ytdlp.source` has been moved from.
    YtDlpFixture ytdlp;
    std::shared_ptr<YtDlpDataSource> source{std::move(ytdlp.source)};
    RunFixture run{std::make_shared<YtDlpDataSourceRunEngine>(source), std::make_shared<SystemClock>(),
                   std::make_shared<QtTimerSource>()};
    std::shared_ptr<QtTimerSource> timers = std::make_shared<QtTimerSource>();
    std::shared_ptr<ExtractVideoInfoUseCase> extractor;
    std::shared_ptr<DownloadsNotifier> downloads;
    QueueParts queue;
    std::shared_ptr<RecordingPrompter> prompter = std::make_shared<RecordingPrompter>();
    // The road's own notices, apart from what the prompter shows.
    std::shared_ptr<RecordingNotices> notices = std::make_shared<RecordingNotices>();
    // What every start goes through, the controller's and the executions'.
    std::shared_ptr<DownloadRoad> downloadRoad;
    std::shared_ptr<HomeDownloadController> controller;
    // The road's settings callable reads this member on every call, so a test may change it after
    // construction and the next read through the road sees the change.
    SettingsState settings;
    QString downloadFolder;
    QString leaseFolder;
    std::unique_ptr<ProviderContainer> leases;

    // What the controller hands executions to, built over the road once it is
    // there; none is a process without executions.
    using Executions = std::function<std::shared_ptr<ExecutionAcceptor>(HomeRoad&)>;

    // `adjust` binds further services before the controller is built;
    // `cookies` is the web view's answer for every URL, none when it has none;
    // `notices` records the road's own notices in place of this road's.
    explicit HomeRoad(const std::function<void(FakeIntakePorts&)>& adjust = {},
                      std::optional<QString> cookies = std::nullopt, const Executions& executions = {},
                      std::shared_ptr<RecordingNotices> shown = {}) {
        // Has to come before the road is built, since the road is given whatever `notices` holds
        // at that point.
        if (shown) {
            notices = std::move(shown);
        }
        downloadFolder = QDir(run.dir.path()).filePath(u"Downloads"_s);
        // A person's download folder is there before a start; a gone one is asked about.
        QDir().mkpath(downloadFolder);
        leaseFolder = QDir(run.dir.path()).filePath(u"cookie_leases"_s);
        // The overrides replace the lease folder and the cookie snapshots only; the leases
        // themselves come from the app's own provider, read through this container.
        leases = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            cookieLeaseDirectoryProvider.overrideWithValue(leaseFolder),
            cookieSnapshotForUrlProvider.overrideWithShared(std::make_shared<test::AnsweredCookieSnapshots>(cookies)),
        });
        // Set before the queue settings and queue parts below are created, because both are handed
        // `settings` during construction.
        settings.downloadPath = downloadFolder;
        settings.usePlatformSubfolders = false;

        auto gallery = std::make_shared<FakeGalleryDl>(nullptr);
        // With gallery-dl marked as unavailable, the extractor is left with the yt-dlp source of
        // this fixture.
        gallery->available = false;
        ExtractVideoInfoUseCase::Dependencies extraction;
        extraction.ytdlp = source;
        extraction.galleryDl = gallery;
        extraction.circuitBreaker = std::make_shared<test::RecordingBreaker>();
        extraction.policies = std::make_shared<test::SilentRuntimePolicies>();
        extraction.cookieSources = std::make_shared<ExtractionCookieBrowsers>(std::make_shared<SystemClock>());
        extraction.failureReports = std::make_shared<test::RecordingFailureReports>();
        extraction.articleMetadata = std::make_shared<test::ScriptedArticleMetadata>();
        extraction.timers = timers;
        extractor = ExtractVideoInfoUseCase::create(extraction);

        DownloadsNotifierDeps deps;
        QueueSources sources;
        // Wraps the same `run.store` that `createDownloadRow` writes to further down, so rows made
        // by the road and rows read by the notifier come from one store.
        deps.store = std::make_shared<RepositoryQueueStore>(run.store);
        sources.launcher = std::make_shared<NoLauncher>();
        deps.commands = std::make_shared<NoCommands>();
        deps.effects = std::make_shared<DownloadTransitionEffects>();
        // Taken from `run`, as are the registry and the gate, so the queue and the start use case
        // share their slots and progress instead of keeping two accounts.
        sources.slotAdmission = run.services.slotAdmission;
        deps.progressRegistry = run.registry;
        deps.gate = run.gate;
        deps.breaker = std::make_shared<CircuitBreakerService>(std::make_shared<SteadyMonotonicClock>());
        deps.timers = timers;
        deps.clock = std::make_shared<SystemClock>();
        sources.random = std::make_shared<FixedRandom>();
        deps.settings = std::make_shared<FixtureQueueSettings>(settings);
        bindQuietNotifierOutlets(deps);
        // Must run before `deps` is moved into the notifier on the next statement. The resulting
        // parts are kept in a member because the road needs the queue from them as well.
        queue = bindQueueParts(deps, settings, sources,
                               std::make_shared<DownloadDispatchGuard>([] { return false; },
                                                                       []() -> QCoro::Task<bool> { co_return true; }));
        downloads = std::make_shared<DownloadsNotifier>(std::move(deps));

        FakeIntakePorts services;
        services.extractVideoInfo = [this](ExtractionRequest request) { return extractor->call(std::move(request)); };
        // Built from the callable before `adjust` runs. An `adjust` that replaces
        // `extractVideoInfo` changes the road's extraction, and should bind `extraction` too if
        // the notifier is to follow.
        services.extraction = std::make_shared<ExtractionNotifier>(services.extractVideoInfo, nullptr, timers,
                                                                   std::make_shared<SystemClock>());
        services.downloads = downloads;
        services.queue = queue.roadQueue();
        services.createDownloadRow = [store = run.store](NewDownload row) { return store->createDownload(std::move(row)); };
        services.settings = [this] { return settings; };
        services.activePreset = [] { return defaultPreset(); };
        // Only the road reads this one: nothing here opens it.
        services.breaker = std::make_shared<CircuitBreakerService>(std::make_shared<SteadyMonotonicClock>());
        services.timers = timers;
        services.playlistContext = run.playlistContext;
        // Runs after the defaults, so its bindings win, and before the road's snapshot is taken,
        // so they still count.
        if (adjust) {
            adjust(services);
        }
        downloadRoad = services.road(run.useCase(), webViewCookies(), notices);
        if (executions) {
            // At this point `downloadRoad` is set and `controller` is still null, so the callback
            // may build on the road but not on the controller. Its result replaces an acceptor
            // that `adjust` may have bound.
            services.executions = executions(*this);
        }
        controller = services.controller(downloadRoad, prompter);
    }

    // The web view's cookies through the app's fresh leases.
    std::shared_ptr<FakeCookieLeases> webViewCookies() {
        auto cookies = std::make_shared<FakeCookieLeases>();
        // The provider is read at the time of each lease, not when the fake is made. The lambda
        // uses this road's container, so the cookies must not be asked after the road is gone.
        cookies->lease = [this](QString url) { return leases->readShared(freshCookieLeasesProvider)->lease(std::move(url)); };
        return cookies;
    }

    // Hidden files are included so that a lease can't be overlooked by its name. A folder that
    // doesn't exist gives an empty list.
    QStringList leaseFiles() const { return QDir(leaseFolder).entryList(QDir::Files | QDir::Hidden); }
    DownloadRecords rows() const { return downloads->state().downloads; }
    // Compares the URL exactly as stored and returns a copy of the first match, so later changes
    // to the row need a new call. With two rows for one URL, only the earlier in the list is
    // found.
    std::optional<DownloadEntity> rowFor(const QString& url) const {
        for (const auto& row : rows()) {
            if (row.url == url) {
                return row;
            }
        }
        return std::nullopt;
    }
};

} // namespace korvel::test
