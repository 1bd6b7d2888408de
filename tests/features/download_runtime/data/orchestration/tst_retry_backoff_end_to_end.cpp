#include "../../../downloads/domain/enum_compare.h"
#include "end_to_end_fixture.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/ytdlp_engine_bindings.h"
#include "features/download_runtime/data/orchestration_control/download_control_operations.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "support/fixed_random.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// The control operations over a real engine and the store of one end-to-end fixture.
std::shared_ptr<DownloadControlOperations> controlOver(EndToEnd& e, std::shared_ptr<TimerSource> timers = {}) {
    DownloadControlDeps deps;
    deps.timers = std::move(timers);
    deps.random = std::make_shared<FixedRandom>();
    deps.repository = e.run.store;
    deps.ytdlp = std::make_shared<YtDlpDataSourceControl>(e.source);
    deps.ytdlpRetry = std::make_shared<YtDlpRetryRunner>(YtDlpRetryServices{e.run.services, e.run.store});
    deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
    deps.native = std::make_shared<IdleNativeDownloads>();
    deps.gallery = std::make_shared<IdleGalleryControl>();
    deps.log = e.run.services.runtimeLog();
    return std::make_shared<DownloadControlOperations>(deps);
}

} // namespace

// Retries of a real yt-dlp run through the control operations, on a real
// database file, against a server that refuses with HTTP 500.
class RetryBackoffEndToEndTest : public QObject {
    Q_OBJECT
private:
    LocalHttpServer m_server;

private Q_SLOTS:
    void initTestCase() {
        m_server.server().Get("/broken.mp4", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("boom", "text/plain");
        });
        m_server.start();
    }

    // Each automatic retry waits its back-off (1, 2, then 4 s of virtual
    // time) before yt-dlp runs again; past the budget of 3 the row fails for
    // good, and a retry the user asks for starts over with a fresh budget.
    // yt-dlp runs for real, so the waits allow a loaded machine more than
    // Qt's default 5 s.
    void automaticRetriesFollowTheBackoffUpToTheBudget() {
        EndToEnd e;
        auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        auto control = controlOver(e, timers);
        const auto started = e.start(m_server.baseUrl() + QStringLiteral("/broken.mp4"));
        QVERIFY(started.isSuccess());
        const qint64 id = started.dataOrThrow().id;
        KORVEL_COMPARE_ENUM(e.settled(id).status, DownloadStatus::failed);
        const auto plan = RetryDownloadPlan::tryFromJsonString(e.run.row(id).executionPlanJson);
        for (int attempt = 0; attempt < 3; ++attempt) {
            auto retrying = control->retryDownload(id, true, true, plan);
            QTRY_COMPARE_WITH_TIMEOUT(timers->pendingCount(), size_t(1), 30000);
            const auto backoff = std::chrono::seconds(1 << attempt);
            timers->advance(backoff - std::chrono::milliseconds(1));
            QCoreApplication::processEvents();
            QCOMPARE(timers->pendingCount(), size_t(1));
            KORVEL_COMPARE_ENUM(e.run.row(id).status, DownloadStatus::failed);
            timers->advance(std::chrono::milliseconds(1));
            QVERIFY(waitTask(std::move(retrying)).isSuccess());
            QTRY_VERIFY_WITH_TIMEOUT(e.run.row(id).status == DownloadStatus::failed && !e.source->ownsDownloadWork(id), 30000);
            QCOMPARE(e.run.row(id).retryCount, attempt + 1);
        }
        // The budget is spent: the next automatic retry fails the row without a run.
        const auto spent = waitTask(control->retryDownload(id, true, true, plan));
        QVERIFY(spent.isFailure());
        QCOMPARE(timers->pendingCount(), size_t(0));
        const DownloadEntity failed = e.run.row(id);
        KORVEL_COMPARE_ENUM(failed.status, DownloadStatus::failed);
        QCOMPARE(failed.retryCount, 3);

        QVERIFY(waitTask(control->retryDownload(id, true, true, plan, RetryOptions{false, true, false})).isSuccess());
        QCOMPARE(timers->pendingCount(), size_t(0));
        QCOMPARE(e.run.row(id).retryCount, 1);
        KORVEL_COMPARE_ENUM(e.settled(id).status, DownloadStatus::failed);
    }

};

KORVEL_TEST_CLASS(RetryBackoffEndToEndTest);
#include "tst_retry_backoff_end_to_end.moc"
