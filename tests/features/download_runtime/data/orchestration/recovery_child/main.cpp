// The app's side of a crash: starts a real download into the given database
// and folders, leaves a second download in the middle of its conversion with
// a media checkpoint, prints "ready <transfer id> <conversion id> <workspace>"
// once the transfer's progress is in the database, and runs until killed.
// With a fifth argument "pause" it then pauses the transfer as the user
// would and prints "paused". With "direct" it runs the URL as a native
// direct download instead and prints "ready <id> <workspace>".
#include "support/direct_connection.h"
#include "bridge/engine_exceptions.h"
#include "core/database/app_database.h"
#include "core/platform/timer_source.h"
#include "end_to_end_fixture.h"
#include "features/download_runtime/data/download_store/download_local_datasource.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/media_output/data/bundle_fixture.h"
#include "features/media_output/data/media_output_checkpoint.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/data/orchestration_control/download_command_use_cases.h"
#include "features/download_runtime/data/orchestration_control/native_direct_download_route.h"
#include "features/download_runtime/data/orchestration_control/progress_write_throttle.h"
#include "real_engine.h"
#include "run_fixture.h"
#include "support/task_wait.h"
#include "ytdlp_fixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace korvel;
using namespace korvel::test;

namespace {

// A download the crash catches while it converts, its checkpoint in its durable workspace.
qint64 addConversion(RunFixture& run, const YtDlpDataSource& source) {
    NewDownload created;
    created.url = QStringLiteral("https://example.com/converting.mp4");
    created.filename = QStringLiteral("converting.mp4");
    created.savePath = run.saveFolder;
    created.platform = QStringLiteral("unknown");
    created.downloadMethod = DownloadMethod::ytdlp;
    const qint64 id = waitTask(run.store->createDownload(created)).dataOrThrow().id;
    auto& data = run.store->localDataSource();
    waitTask(data.updateDownloadStatus(id, DownloadStatus::converting));
    waitTask(data.incrementRetryCount(id));
    const QString workspace = source.workspaces().durableWorkspaceFor(id);
    QDir().mkpath(workspace);
    for (const char* name : {"video.webm", "audio.webm"}) {
        QFile file(QDir(workspace).filePath(QString::fromLatin1(name)));
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(4096, 'm'));
    }
    waitTask(MediaOutputCheckpoint::withLease(
        workspace, id, [workspace](std::shared_ptr<MediaOutputCheckpoint> c) -> QCoro::Task<> {
            co_await c->create(separateBundle(workspace));
        }));
    return id;
}

// Starts the URL on the native engine's direct downloads and reports its
// workspace once the transfer file holds bytes.
int runDirect(RunFixture& run, const QString& url, QCoreApplication& app) {
    NativeDirectDownloadDeps deps;
    deps.repository = run.store;
    deps.native = std::make_shared<DownloadNativeDataSource>(realEngineSource());
    deps.proxy = std::make_shared<DirectConnection>();
    deps.timers = std::make_shared<QtTimerSource>();
    deps.progressWrites = std::make_shared<ProgressWriteThrottle>(std::make_shared<SystemClock>(), deps.timers);
    const auto route = std::make_shared<NativeDirectDownloadRoute>(deps);
    try {
        waitTask(realEngine().downloadManagerInit(4));
    } catch (const bridge::AlreadyInitializedException&) {
    }
    NewDownload created;
    created.url = url;
    created.filename = QStringLiteral("direct.mp4");
    created.savePath = run.saveFolder;
    created.platform = QStringLiteral("unknown");
    created.downloadMethod = DownloadMethod::direct;
    const qint64 id = waitTask(run.store->createDownload(created)).dataOrThrow().id;
    if (!waitTask(route->startDownload(id)).isSuccess()) {
        return 3;
    }
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const DownloadEntity row = run.row(id);
        if (!row.tempDirPath || row.downloadedBytes <= 0) {
            return;
        }
        watch.stop();
        std::printf("ready %lld %s\n", static_cast<long long>(id), qPrintable(*row.tempDirPath));
        std::fflush(stdout);
    });
    watch.start(100);
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 5 && argc != 6) {
        return 2;
    }
    const QByteArray mode = argc == 6 ? QByteArray(argv[5]) : QByteArray();
    const QString databasePath = QString::fromLocal8Bit(argv[1]);
    const QString tempFolder = QString::fromLocal8Bit(argv[2]);
    const QString saveFolder = QString::fromLocal8Bit(argv[3]);
    const QString url = QString::fromLocal8Bit(argv[4]);

    YtDlpFixture ytdlp(std::make_shared<FixedToolRegistry>(), {},
                       [tempFolder](YtDlpDataSource::Dependencies& deps) { deps.tempFolder = tempFolder; });
    std::shared_ptr<YtDlpDataSource> source{std::move(ytdlp.source)};
    RunFixture run(std::make_shared<YtDlpDataSourceRunEngine>(source), std::make_shared<SystemClock>(),
                   std::make_shared<QtTimerSource>(), std::make_shared<AppDatabase>(databasePath));
    run.saveFolder = saveFolder;
    if (mode == "direct") {
        return runDirect(run, url, app);
    }
    const auto started = waitTask(run.useCase()->start(clipRequest(url, saveFolder)));
    if (!started.isSuccess()) {
        return 3;
    }
    const qint64 transfer = started.dataOrThrow().id;
    const qint64 conversion = addConversion(run, *source);

    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const DownloadEntity row = run.row(transfer);
        if (row.status != DownloadStatus::downloading || row.downloadedBytes <= 0 || !row.tempDirPath) {
            return;
        }
        watch.stop();
        std::printf("ready %lld %lld %s\n", static_cast<long long>(transfer),
                    static_cast<long long>(conversion), qPrintable(*row.tempDirPath));
        std::fflush(stdout);
        if (mode == "pause") {
            const auto paused =
                waitTask(PauseDownloadUseCase(run.store, controlOperations(run, source)).call(transfer));
            std::printf(paused.isSuccess() ? "paused\n" : "not paused\n");
            std::fflush(stdout);
        }
    });
    watch.start(100);
    return app.exec();
}
