#include "../../../../core/storage/preferences/memory_store_fixture.h"
#include "../../../downloads/domain/enum_compare.h"
#include "core/database/database_provider.h"
#include "core/platform/path_service.h"
#include "core/platform/timer_source.h"
#include "core/providers/app/app_providers.h"
#include "core/providers/provider_container.h"
#include "end_to_end_fixture.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/ytdlp_engine_bindings.h"
#include "features/download_runtime/data/orchestration/ytdlp_run_engine.h"
#include "features/ytdlp/data/ytdlp/ytdlp_data_source_provider.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_runtime/data/orchestration_control/download_slot_admission_service.h"
#include "features/download_runtime/wiring/download_run_service_providers.h"
#include "features/downloads/presentation/download_providers.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/settings/presentation/settings_providers.h"
#include "support/local_http_server.h"
#include "support/task_wait.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <atomic>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

namespace {

// Whether ffprobe reads the file as media with a duration.
bool ffprobeReads(const QString& path) {
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    if (!probe.waitForFinished(30000) || probe.exitCode() != 0) {
        return false;
    }
    return QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toDouble() > 1.0;
}

} // namespace

class RetryEndToEndTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_media;
    QByteArray m_clip;
    LocalHttpServer m_server;
    std::shared_ptr<std::atomic<bool>> m_failing = std::make_shared<std::atomic<bool>>(true);

    QString url(const char* path) const { return m_server.baseUrl() + QString::fromLatin1(path); }

private Q_SLOTS:
    void initTestCase() {
        m_clip = makeClip(m_media.path());
        QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the test clip");
        const auto clip = serveClip(m_server, m_clip);
        m_server.server().Get("/flaky.mp4",
                              [clip, failing = m_failing](const httplib::Request&, httplib::Response& res) {
                                  if (*failing) {
                                      res.status = 500;
                                      res.set_content("boom", "text/plain");
                                      return;
                                  }
                                  res.set_content(*clip, "video/mp4");
                              });
        m_server.start();
    }

    // A download that failed on a server error runs again through the retry
    // run once the server serves, and ends completed with a readable file.
    void aRetryAfterAServerErrorCompletes() {
        EndToEnd e;
        *m_failing = true;
        const auto started = e.start(url("/flaky.mp4"));
        QVERIFY(started.isSuccess());
        const qint64 id = started.dataOrThrow().id;
        const DownloadEntity failed = e.settled(id);
        KORVEL_COMPARE_ENUM(failed.status, DownloadStatus::failed);
        QVERIFY2(failed.errorMessage.value_or(QString()).startsWith(QStringLiteral("serverError:")),
                 qPrintable(failed.errorMessage.value_or(QString())));

        *m_failing = false;
        auto control = controlOperations(e.run, e.source);
        const auto plan = RetryDownloadPlan::tryFromJsonString(failed.executionPlanJson);
        QVERIFY(plan);
        const auto retried = waitTask(control->retryDownload(id, false, true, plan));
        QVERIFY(retried.isSuccess());

        const DownloadEntity done = e.settled(id);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        QCOMPARE(done.retryCount, 1);
        QVERIFY(!done.errorMessage);
        const QString path = QDir(e.run.saveFolder).filePath(done.filename);
        QCOMPARE(QFileInfo(path).size(), qint64(m_clip.size()));
        QVERIFY(ffprobeReads(path));
        QTRY_VERIFY(!e.run.row(id).tempDirPath);
        QVERIFY(e.run.logLines->contains(
            QStringLiteral("✅ yt-dlp retry completed for #%1: %2").arg(id).arg(path)));
    }

    // With one download slot, the second of two downloads waits in the
    // queue; when the first completes the notifier starts it through the
    // launcher the container binds, and its file arrives complete.
    void theNotifierStartsAQueuedDownloadWhenTheSlotFrees() {
        EndToEnd e;
        e.run.settings->slots = 1;
        auto preferences = makeMemoryStore({{QStringLiteral("settings_max_concurrent_downloads"), whole(1)}});
        ProviderContainer container({
            sharedPreferencesProvider.overrideWithShared(preferences.store),
            firstLaunchFolderProvider.overrideWithValue([folder = e.run.saveFolder] { return folder; }),
            clockProvider.overrideWithShared(std::shared_ptr<Clock>(std::make_shared<SystemClock>())),
            timerSourceProvider.overrideWithShared(
                std::shared_ptr<TimerSource>(std::make_shared<QtTimerSource>())),
            databaseProvider.overrideWithShared(e.run.database),
            ytdlpDataSourceProvider.overrideWithShared(e.source),
            liveStartRecordsProvider.overrideWithShared(e.run.liveStarts),
            // The notifier's vault keeps its folders beside the test's database.
            pathServiceProvider.overrideWithShared(std::shared_ptr<PathService>(std::make_shared<FixedPathService>(
                e.run.dir.filePath(QStringLiteral("support")), e.run.dir.filePath(QStringLiteral("cache"))))),
        });
        auto notifier = container.readShared(downloadsNotifierProvider);
        // As in the app, downloads start once the earlier run's rows are settled.
        QTRY_VERIFY_WITH_TIMEOUT(notifier->startupRecovered(), 30000);

        const auto first = e.start(url("/clip.mp4"));
        const auto second = e.start(url("/clip.mp4"));
        QVERIFY(first.isSuccess() && second.isSuccess());
        const qint64 secondId = second.dataOrThrow().id;
        KORVEL_COMPARE_ENUM(second.dataOrThrow().status, DownloadStatus::queued);

        KORVEL_COMPARE_ENUM(e.settled(first.dataOrThrow().id).status, DownloadStatus::completed);
        const DownloadEntity done = e.settled(secondId);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        QCOMPARE(done.retryCount, 0);
        const QString path = QDir(e.run.saveFolder).filePath(done.filename);
        QVERIFY(done.filename != e.run.row(first.dataOrThrow().id).filename);
        QCOMPARE(QFileInfo(path).size(), qint64(m_clip.size()));
        QVERIFY(ffprobeReads(path));
        notifier->dispose();
    }
};

KORVEL_TEST_CLASS(RetryEndToEndTest);
#include "tst_retry_end_to_end.moc"
