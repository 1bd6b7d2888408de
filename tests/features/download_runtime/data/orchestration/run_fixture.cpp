/*
 * Builds what a download start needs around a given engine: a store on a real database file, a
 * recording wrapper around that store, and fakes for settings, reports, texts and device
 * questions. The code under test writes through the recording wrapper, while the fixture's own
 * helpers use the store directly, so preparing and reading rows leaves no trace in the recorded
 * lists. The constructor fills the run services once; a test may then replace single services
 * before it asks for the start's dependencies. Flags and log lines are held through shared
 * pointers, so they can change or be read later.
 */
#include "run_fixture.h"

#include "core/database/app_database.h"
#include "core/platform/timer_source.h"
#include "core/services/disk_space/free_space_probe.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "features/download_model/domain/services/download_texts.h"
#include "features/media_output/data/h264_hardware_encoder.h"
#include "support/task_wait.h"

#include <QDir>

namespace korvel::test {

namespace {

// A route the start under test never takes.
class UntakenStartRoute final : public DownloadStartRoute {
public:
    QCoro::Task<Result<DownloadEntity>> call(StartDownloadRequest, CookieBrowserChoice) override {
        co_return Result<DownloadEntity>::failure(AppException::download(QStringLiteral("route not under test")));
    }
};

// A free coroutine with a by-value parameter, since that parameter is copied into the coroutine
// frame. A lambda coroutine would keep its captures in the lambda object, which may be gone before
// the body resumes.
QCoro::Task<bool> answer(std::shared_ptr<const bool> value) { co_return *value; }

// A volume whose free space is unknown, so the preflight never refuses.
class UnknownFreeSpace final : public FreeSpaceProbe {
public:
    QCoro::Task<std::optional<qint64>> freeBytesAt(QString) const override { co_return std::nullopt; }
};

} // namespace

RunFixture::RunFixture(std::shared_ptr<YtDlpRunEngine> runEngine, std::shared_ptr<const Clock> clock,
                       std::shared_ptr<TimerSource> timers, std::shared_ptr<AppDatabase> existing)
    : engine(std::move(runEngine)) {
    saveFolder = QDir(dir.path()).filePath(QStringLiteral("Videos"));
    QDir().mkpath(saveFolder);
    // A given database is used as it is, rows included, which lets a test act out an app restart.
    // Otherwise the file lies in the temporary folder and is deleted with it.
    database = existing ? std::move(existing)
                        : std::make_shared<AppDatabase>(QDir(dir.path()).filePath(QStringLiteral("korvel.db")));
    registry = std::make_shared<DownloadProgressRegistry>();
    gate = std::make_shared<ProcessWorkAdmissionGate>();
    // Captures the shared list and not the fixture, so a run that logs after the fixture is gone
    // still writes to live memory.
    const RuntimeLog log = [lines = logLines](LogLevel, const QString& line) { *lines << line; };

    DownloadRepositoryDeps deps;
    deps.localDataSource = std::make_shared<DownloadLocalDataSource>(database);
    deps.timers = timers;
    deps.refererHolder = std::make_shared<DownloadRefererHolder>();
    deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
    deps.progressRegistry = registry;
    deps.playlistContextHolder = playlistContext;
    deps.log = log;
    store = std::make_shared<DownloadRepositoryImpl>(std::move(deps));
    // Copies the clock pointer, so this must stay above the line that moves the clock into the
    // services; after that move the parameter is null.
    repository = std::make_shared<RecordingRepository>(store, clock);

    services.repository = repository;
    services.engine = engine;
    services.fileIntegrity = integrityChecks(QStringLiteral("/usr/bin/ffmpeg"), std::nullopt, log);
    // From here on the clock and timers are reached through the services, as the parameters have
    // been moved from. The throttle and the encode reports below therefore take services.clock.
    services.clock = std::move(clock);
    services.timers = std::move(timers);
    services.progressWrites = std::make_shared<ProgressWriteThrottle>(services.clock, services.timers);
    services.progressRegistry = registry;
    services.liveStarts = liveStarts;
    // Admission reads the same recorded repository as the run, and its predicate answers false for
    // every id.
    services.slotAdmission = std::make_shared<DownloadSlotAdmissionService>(
        repository, [](qint64) { return false; }, log);
    services.settings = settings;
    services.refererHolder = std::make_shared<DownloadRefererHolder>();
    services.errorReports = std::make_shared<RecordedErrorReports>(reportedCodes, reportedMetadata);
    services.log = std::make_shared<LinesRunLog>(logLines);
    services.texts = std::make_shared<KeyTexts>();
    services.encodeReports = std::make_shared<MediaOutputProgress>(services.clock);
    services.hardwareEncoders = std::make_shared<H264HardwareEncoder>();
}

RunFixture::~RunFixture() = default;

StartDownloadUseCase::Dependencies RunFixture::dependencies() const {
    StartDownloadUseCase::Dependencies deps;
    // Copies the services as they stand now. A service replaced in the fixture afterwards does not
    // reach dependencies that were already handed out.
    deps.run = services;
    deps.freeSpace = std::make_shared<UnknownFreeSpace>();
    deps.temporaryFolder = dir.path();
    deps.texts = std::make_shared<KeyTexts>();
    deps.workAdmissionGate = gate;
    // Both lambdas read the shared flags when the guard asks, so a test can still switch Wi-Fi or
    // the mode after the use case is built.
    deps.dispatchGuard = std::make_shared<DownloadDispatchGuard>([mode = wifiOnlyMode] { return *mode; },
                                                                 [wifi = onWifi] { return answer(wifi); });
    deps.subtitleRoute = std::make_shared<UntakenStartRoute>();
    deps.galleryRoute = std::make_shared<UntakenStartRoute>();
    deps.servedCookieBrowsers = cookieBrowsers;
    deps.keptVp9 = keptVp9;
    return deps;
}

std::shared_ptr<StartDownloadUseCase> RunFixture::useCase() const {
    return std::make_shared<StartDownloadUseCase>(dependencies());
}

DownloadEntity RunFixture::row(qint64 id) const {
    // Reads the database anew on each call, and throws if the row cannot be read.
    return waitTask(store->getDownloadById(id)).dataOrThrow();
}

DownloadEntity RunFixture::downloadingRow(const QString& url, const QString& filename,
                                          std::optional<qint64> seconds) const {
    NewDownload created;
    created.duration = seconds;
    created.url = url;
    created.filename = filename;
    created.savePath = saveFolder;
    created.platform = QStringLiteral("unknown");
    created.downloadMethod = DownloadMethod::ytdlp;
    created.title = QStringLiteral("Title");
    created.qualityLabel = QStringLiteral("720p");
    auto row = waitTask(store->createDownload(std::move(created))).dataOrThrow();
    waitTask(store->updateDownloadStatus(row.id, DownloadStatus::downloading)).dataOrThrow();
    // The entity in hand dates from the creation, so its status is set to match the update. Other
    // fields the update may have touched are not read again; use row() for the stored state.
    row.status = DownloadStatus::downloading;
    return row;
}

StartDownloadRequest clipRequest(const QString& url, const QString& saveFolder) {
    StartDownloadRequest request;
    request.videoInfo.url = url;
    request.videoInfo.title = QStringLiteral("Title");
    // The title and quality text together give the planned file name that tests rely on, "Title
    // [720p]" plus the extension.
    request.videoInfo.duration = std::chrono::seconds(2);
    request.quality.qualityText = QStringLiteral("720p");
    request.quality.encryptedUrl = QStringLiteral("ytdlp:best");
    request.quality.mediaType = MediaType::video;
    request.quality.vcodec = QStringLiteral("avc1.64000d");
    request.quality.acodec = QStringLiteral("mp4a.40.2");
    request.savePath = saveFolder;
    return request;
}

} // namespace korvel::test
