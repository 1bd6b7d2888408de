/*
 * Builds a whole download run for tests, from a local HTTP server through yt-dlp to the stored
 * row. EndToEnd starts a request through the run's use case and then polls the row, since the
 * outcome is read from the store. The free functions add control operations on the same store, a
 * clip to download and folders with an old timestamp.
 */
#pragma once

#include "core/platform/timer_source.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/ytdlp_engine_bindings.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "../../idle_engine_routes.h"
#include "run_fixture.h"
#include "support/fixed_random.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "ytdlp_fixture.h"

#include <QDateTime>
#include <QFile>
#include <QTest>
#include <httplib.h>
#include <sys/time.h>

namespace korvel::test {

// The real engine and the store on one database file.
struct EndToEnd {
    explicit EndToEnd(std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>())
        : run(std::make_shared<YtDlpDataSourceRunEngine>(source), std::move(clock),
              std::make_shared<QtTimerSource>()) {}

    // Declaration order matters: source is moved out of ytdlp, leaving ytdlp.source empty, and the
    // constructor then builds the run's engine from source. Destruction goes the other way, run
    // first.
    YtDlpFixture ytdlp;
    std::shared_ptr<YtDlpDataSource> source{std::move(ytdlp.source)};
    RunFixture run;

    Result<DownloadEntity> start(const QString& url) {
        return waitTask(run.useCase()->start(clipRequest(url, run.saveFolder)));
    }
    // Waits until a run has settled the row.
    DownloadEntity settled(qint64 id) {
        DownloadEntity row;
        // qWaitFor keeps processing events between polls, so work on this thread can advance.
        // Other statuses keep it waiting; after 120000 ms the last row read is returned unsettled,
        // so callers must check its status.
        [[maybe_unused]] const bool inTime = QTest::qWaitFor(
            [&] {
                row = run.row(id);
                return row.status == DownloadStatus::completed || row.status == DownloadStatus::failed;
            },
            120000);
        return row;
    }
};

// The user's commands and the retries over a run's store and yt-dlp engine.
inline std::shared_ptr<DownloadControlOperations> controlOperations(const RunFixture& run,
                                                                    std::shared_ptr<YtDlpDataSource> source) {
    DownloadControlDeps deps;
    deps.repository = run.store;
    // Pass the source the run's engine was built on, such as EndToEnd::source, so that control and
    // engine act on one object.
    deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(std::move(source));
    deps.ytdlpRetry = std::make_shared<YtDlpRetryRunner>(YtDlpRetryServices{run.services, run.store});
    deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
    deps.native = std::make_shared<IdleNativeDownloads>();
    deps.gallery = std::make_shared<IdleGalleryControl>();
    deps.random = std::make_shared<FixedRandom>();
    deps.log = run.services.runtimeLog();
    return std::make_shared<DownloadControlOperations>(deps);
}

// Serves the clip at "/clip.mp4"; the bytes stay shared with other routes.
inline std::shared_ptr<std::string> serveClip(LocalHttpServer& server, const QByteArray& clip) {
    auto bytes = std::make_shared<std::string>(clip.toStdString());
    // The handler's copy of the pointer keeps the bytes alive, and a change made through the
    // returned pointer shows in later responses.
    server.server().Get("/clip.mp4", [bytes](const httplib::Request&, httplib::Response& res) {
        res.set_content(*bytes, "video/mp4");
    });
    return bytes;
}

// Marks a folder as last changed `days` ago.
inline void ageFolder(const QString& folder, int days)
{
    // Widening days first keeps the product out of int range limits: 30 days gives 2592000
    // seconds, but 24856 days would already overflow an int.
    const qint64 then = QDateTime::currentSecsSinceEpoch() - qint64(days) * 86400;
    const timeval times[2] = {{time_t(then), 0}, {time_t(then), 0}};
    QVERIFY(::utimes(QFile::encodeName(folder).constData(), times) == 0);
}

} // namespace korvel::test
