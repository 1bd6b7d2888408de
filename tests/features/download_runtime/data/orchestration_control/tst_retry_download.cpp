/*
 * Drives retryDownload against rows in the fixture's store and checks what a retry leaves behind:
 * the row's status and count, the log lines, the stamped browser context and the run handed to the
 * yt-dlp side. No engine runs here; a fake records the request, so a started row simply stays in
 * downloading. Tests put a row into its starting state through the data layer, set the fakes'
 * answers, then retry and read the row back from the store. Backoff runs on virtual timers, so a
 * test that waits must advance them itself while the retry task is still pending.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "control_fixture.h"
#include "features/download_runtime/domain/orchestration/ytdlp_retry_request.h"
#include "support/browser_envelope_json.h"
#include "support/fixed_random.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// Compared character for character with the format of the run, so the order of the alternatives
// counts. One data row below expects the same text with a pair of named streams put in front of
// it.
const QString youtubeRetrySelector =
    QStringLiteral("137+140/137+bestaudio/bestvideo[height<=1080]+bestaudio/best[height<=1080]/bestvideo+bestaudio/best");

// The yt-dlp side of a retry, with the runs it was asked to start.
class FakeRetryRuns final : public YtDlpRetryRuns {
public:
    // Holds the arguments in the order the runs were requested. A test reads the size to learn
    // whether a run was started at all, then the entry to see with what.
    QList<YtDlpRetryRunArgs> started;
    // Workspaces that answer yes to the checkpoint question, matched by exact path text, so a test
    // must insert the same string it stored on the row.
    QSet<QString> checkpointed;
    QStringList discarded;
    // One answer for whatever workspace is asked about; zero means that nothing can be resumed.
    qint64 reusable = 0;
    // Inverted by prepareRetryAfterCancellation: true here makes that call return false, which is
    // how a test plays an engine that has not let go of the row yet.
    bool stillStopping = false;

    bool prepareRetryAfterCancellation(qint64) override { return !stillStopping; }
    QCoro::Task<bool> hasMediaOutputCheckpoint(QString workspace) override {
        co_return checkpointed.contains(workspace);
    }
    // Forgets the checkpoint as well as recording the call, so a later hasMediaOutputCheckpoint
    // for the same workspace answers no, as it would once the files were gone.
    QCoro::Task<bool> discardFinishedCheckpoint(qint64, QString workspace) override {
        discarded << workspace;
        checkpointed.remove(workspace);
        co_return true;
    }
    QCoro::Task<qint64> reusableBytes(QString) override { co_return reusable; }
    // Only records. Nothing reports back, so no completion or failure can change the row after the
    // retry has returned.
    void startRetryRun(YtDlpRetryRunArgs args, bool) override { started << args; }
};

// The control operations over the fixture's store with a retry side, virtual
// timers, a jitter that is always its largest value (999 ms of the 1000 it
// is drawn below) and a disk that answers per folder.
struct RetryFixture : ControlFixture {
    // Shared with the control operations, so a test can change the answers after construction and
    // read the recorded runs afterwards.
    std::shared_ptr<FakeRetryRuns> runs = std::make_shared<FakeRetryRuns>();
    // Has a clock of its own that moves only when a test calls advance. A backoff can therefore be
    // checked to the millisecond without real waiting.
    std::shared_ptr<ManualTimerSource> timers =
        std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
    QString temporaryFolder = dir.filePath(QStringLiteral("tmp"));
    // Folders that the disk answers no for. The lookup is by exact path text, and the set is read
    // when the question is asked, so a test may fill it after the fixture is built.
    QSet<QString> fullFolders;
    // Log messages in order, without their level. Tests look for whole lines, so a change of
    // wording in the control operations shows up here.
    QStringList lines;

    // Puts control operations with the retry side and virtual timers in the base fixture's control
    // member. The log and disk lambdas hold this, so they work on this very fixture object and
    // would not follow a copy of it.
    RetryFixture() {
        DownloadControlDeps deps;
        deps.repository = repository;
        deps.ytdlp = ytdlp;
        deps.native = native;
        deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
        deps.gallery = std::make_shared<IdleGalleryControl>();
        deps.log = [this](LogLevel, const QString& line) { lines << line; };
        deps.ytdlpRetry = runs;
        deps.timers = timers;
        // Fixes the jitter so that waits are exact: an attempt with a 4 s backoff ends at 4000 +
        // 999 = 4999 ms.
        deps.random = std::make_shared<FixedRandom>(999);
        // Takes the path by value so that the coroutine owns its text. The byte count is ignored:
        // a folder is either full for any size or has room for any size.
        deps.hasEnoughSpace = [this](QString path, qint64) -> QCoro::Task<std::optional<bool>> {
            co_return !fullFolders.contains(path);
        };
        deps.temporaryFolder = temporaryFolder;
        control = std::make_shared<DownloadControlOperations>(deps);
    }

    // Makes a failed row that has already spent retryCount attempts; 3 uses up the whole budget.
    // Passing nullopt as the error gives a failed row with no message to fall back on.
    qint64 addFailed(int retryCount, std::optional<QString> error = QStringLiteral("serverError:HTTP 500")) {
        const qint64 id = add(DownloadMethod::ytdlp, DownloadStatus::failed);
        for (int i = 0; i < retryCount; ++i)
            waitTask(data->incrementRetryCount(id));
        // Written after the increments, so whatever they do to the row, it ends up failed with
        // exactly this error.
        waitTask(data->updateDownloadStatus(id, DownloadStatus::failed, error));
        return id;
    }

    // Control operations that stamp browser contexts into `holder`.
    void stampInto(std::shared_ptr<DownloadRefererHolder> holder) {
        // Starts from fresh dependencies and replaces the fixture's control, so it has to be
        // called before the first retry. Log, timers, disk check and temporary folder are not set
        // here; tests that use this retry without backoff and look at the holder and the runs, not
        // at lines.
        DownloadControlDeps deps;
        deps.repository = repository;
        deps.ytdlp = ytdlp;
        deps.vaultAdmission = std::make_shared<NoVaultDirectDownloadAdmission>();
        deps.native = native;
        deps.gallery = std::make_shared<IdleGalleryControl>();
        deps.ytdlpRetry = runs;
        deps.random = std::make_shared<FixedRandom>();
        // Only the parameter is moved from. The test keeps its own shared pointer and uses it to
        // look up what was stamped.
        deps.refererHolder = std::move(holder);
        control = std::make_shared<DownloadControlOperations>(deps);
    }

    // Blocks until the retry has finished, with an empty plan. Nothing advances the virtual timers
    // meanwhile, so a retry that really backs off must call retryDownload directly and hold on to
    // the task. With consume false the attempt is not counted against the budget.
    Result<Unit> retry(qint64 id, bool backoff, bool consume, RetryOptions options = {}) {
        return waitTask(control->retryDownload(id, backoff, consume, RetryDownloadPlan{}, options));
    }
};

} // namespace

// Slots that end in _data feed the slot of the same name, which then runs once per row. Each run
// builds its own fixture, so no store, fake or log carries over from one to the next.
class RetryDownloadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void automaticRetryLeavesACancelledRowAlone() {
        RetryFixture f;
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::cancelled);
        // The skip is reported as a success, so the result alone does not show that nothing ran;
        // the status, the empty run list and the log line do.
        QVERIFY(f.retry(id, false, true).isSuccess());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::cancelled);
        QVERIFY(f.runs->started.isEmpty());
        QVERIFY(
            f.lines.contains(QStringLiteral("Automatic retry skipped for cancelled download %1.").arg(id)));

        // The same row is retried again, now by the user. Only manualRetry differs from the call
        // above, so that flag alone must be what lets a cancelled row start.
        RetryOptions manual;
        manual.manualRetry = true;
        QVERIFY(f.retry(id, false, true, manual).isSuccess());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::downloading);
        QCOMPARE(f.runs->started.size(), 1);
        // A user's retry begins a new HTTP recovery cycle, whereas the queued start tested further
        // down must leave this flag false.
        QVERIFY(f.runs->started.first().newHttpRecoveryCycle);
    }

    void manualRetryResetsASpentBudget() {
        RetryFixture f;
        // Three attempts spent, the full budget, with an error message that the retry has to
        // clear.
        const qint64 id = f.addFailed(3);
        RetryOptions manual;
        manual.manualRetry = true;
        // Asks for backoff and still must return without anyone moving the timers, so the manual
        // flag has to override the wait.
        QVERIFY(f.retry(id, true, true, manual).isSuccess());
        // A manual retry never waits, so nothing was left on the timers.
        QCOMPARE(f.timers->pendingCount(), size_t(0));
        const DownloadEntity row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::downloading);
        // The count goes from 3 back to 0, and then this attempt is counted, which gives 1 and the
        // "attempt 1/3" in the log.
        QCOMPARE(row.retryCount, 1);
        QVERIFY(!row.errorMessage);
        QVERIFY(f.lines.contains(
            QStringLiteral("🔄 Manual retry reset retry budget for download %1 (was 3/3)").arg(id)));
        QVERIFY(f.lines.contains(
            QStringLiteral("⏳ Retrying download %1 now after user action (attempt 1/3)").arg(id)));
    }

    void anAutomaticRetryPastTheBudgetFailsTheRow_data() {
        QTest::addColumn<std::optional<QString>>("previous");
        QTest::addColumn<QString>("message");
        // The row's own error is more telling than the general message, so it must survive; the
        // general one is for a row that has none.
        QTest::newRow("previous error") << std::optional<QString>(QStringLiteral("serverError:HTTP 500"))
                                        << QStringLiteral("serverError:HTTP 500");
        QTest::newRow("none") << std::optional<QString>() << QStringLiteral("Maximum retry attempts reached");
    }
    void anAutomaticRetryPastTheBudgetFailsTheRow() {
        QFETCH(std::optional<QString>, previous);
        QFETCH(QString, message);
        RetryFixture f;
        const qint64 id = f.addFailed(3, previous);
        // No backoff is asked for, so the refusal comes from the count of 3 alone.
        const auto result = f.retry(id, false, true);
        QCOMPARE(failureText(result), message);
        const DownloadEntity row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::failed);
        QVERIFY2(row.errorMessage.value_or(QString()).contains(message),
                 qPrintable(row.errorMessage.value_or("")));
        // The refused attempt is not counted, otherwise this would read 4.
        QCOMPARE(row.retryCount, 3);
        QVERIFY(f.runs->started.isEmpty());
    }

    // 2^2 s plus the jitter, on the virtual timers, and logged as the last attempt.
    void aCountedAutomaticRetryWaitsItsBackoff() {
        RetryFixture f;
        const qint64 id = f.addFailed(2);
        // Kept as a pending task instead of being waited for, since only the advance calls below
        // can let it go on.
        auto task = f.control->retryDownload(id, true, true, RetryDownloadPlan{});
        // Runs the event loop until the retry has reached its wait. Advancing earlier would move
        // the clock before the delay was set, and the delay would then end later than the sums
        // below assume.
        QTRY_COMPARE(f.timers->pendingCount(), size_t(1));
        // The log gives the backoff without the jitter: 2 attempts spent make 2^2 = 4 s, although
        // the wait is 4999 ms.
        QVERIFY(f.lines.contains(QStringLiteral("⏳ Retrying download %1 in 4s (attempt 3/3)").arg(id)));
        // One millisecond short of 4000 + 999.
        f.timers->advance(std::chrono::milliseconds(4998));
        // Gives a retry that woke too early the chance to write its status, so that the check on
        // the next line would catch it.
        QCoreApplication::processEvents();
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::failed);
        // Brings the total to 4999 ms, the exact end of the wait.
        f.timers->advance(std::chrono::milliseconds(1));
        QVERIFY(waitTask(std::move(task)).isSuccess());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::downloading);
        QCOMPARE(f.row(id).retryCount, 3);
        QCOMPARE(f.runs->started.size(), 1);
    }

    // A pause during the wait wins: the row stays paused and nothing runs.
    void aRowPausedDuringTheBackoffIsNotStarted() {
        RetryFixture f;
        // With no attempts spent the wait is 2^0 = 1 s plus 999 ms, so the 2 s advanced below are
        // enough to end it.
        const qint64 id = f.addFailed(0);
        auto task = f.control->retryDownload(id, true, true, RetryDownloadPlan{});
        QTRY_COMPARE(f.timers->pendingCount(), size_t(1));
        // Changes the row while the retry is suspended. The retry has to look at the row again
        // after waking, as what it read beforehand is now out of date.
        waitTask(f.data->updateDownloadStatus(id, DownloadStatus::paused));
        f.timers->advance(std::chrono::seconds(2));
        QVERIFY(waitTask(std::move(task)).isSuccess());
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::paused);
        // The attempt is counted only once the row really starts, so a pause during the wait costs
        // nothing.
        QCOMPARE(f.row(id).retryCount, 0);
        QVERIFY(f.runs->started.isEmpty());
        QVERIFY(f.lines.contains(
            QStringLiteral("Retry skipped because download %1 changed state during preparation.").arg(id)));
    }

    void aQueuedStartIsNotCountedAndRunsTheRow() {
        RetryFixture f;
        const qint64 id = f.add(DownloadMethod::ytdlp, DownloadStatus::queued);
        // Neither backoff nor counting: the first start of a queued row goes through the same call
        // as a retry but is not one, so the count below stays 0.
        QVERIFY(f.retry(id, false, false).isSuccess());
        QVERIFY(f.lines.contains(QStringLiteral("Starting queued download %1").arg(id)));
        const DownloadEntity row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::downloading);
        QCOMPARE(row.retryCount, 0);
        QCOMPARE(f.runs->started.size(), 1);
        const YtDlpRetryRunArgs& run = f.runs->started.first();
        QCOMPARE(run.downloadId, id);
        QCOMPARE(run.url, row.url);
        QCOMPARE(run.filename, row.filename);
        // The row was added without a workspace, so the run must not be told to resume one.
        QVERIFY(!run.existingWorkspace);
        QVERIFY(!run.newHttpRecoveryCycle);
    }

    // A full restart that needs 1 GB in the save folder and 2 GB in the
    // temporary folder is refused when either cannot take it; reusable
    // partial bytes or a checkpoint resume skip the question.
    void theDiskGuardRefusesAFullRestartThatCannotFit_data() {
        // The first three columns set the fakes, the last is the outcome. The temporary folder is
        // full in three of the four rows, yet only the one with nothing to resume is refused.
        QTest::addColumn<bool>("tempFull");
        QTest::addColumn<qint64>("reusable");
        QTest::addColumn<bool>("checkpoint");
        QTest::addColumn<bool>("refused");
        QTest::newRow("temporary folder full") << true << qint64(0) << false << true;
        QTest::newRow("both fit") << false << qint64(0) << false << false;
        // A single reusable byte is enough to skip the check, even with the temporary folder full.
        QTest::newRow("reusable partial") << true << qint64(1) << false << false;
        QTest::newRow("checkpoint resume") << true << qint64(0) << true << false;
    }
    void theDiskGuardRefusesAFullRestartThatCannotFit() {
        QFETCH(bool, tempFull);
        QFETCH(qint64, reusable);
        QFETCH(bool, checkpoint);
        QFETCH(bool, refused);
        RetryFixture f;
        const QString workspace = QDir(f.ytdlp->root).filePath(QStringLiteral("1_123"));
        const qint64 id =
            f.add(DownloadMethod::ytdlp, DownloadStatus::failed, QStringLiteral("clip.mp4"), workspace);
        // Stores a known total of 1,000,000,000 bytes. The guard derives its needs from it: that
        // much in the save folder and twice as much, 2,000,000,000, in the temporary one, as the
        // log line below spells out.
        waitTask(f.data->updateDownloadProgressWithTotal(id, 0, 0, 1'000'000'000));
        waitTask(
            f.data->updateDownloadStatus(id, DownloadStatus::failed, QStringLiteral("serverError:boom")));
        if (tempFull)
            f.fullFolders.insert(f.temporaryFolder);
        f.runs->reusable = reusable;
        if (checkpoint)
            f.runs->checkpointed.insert(workspace);
        const auto result = f.retry(id, false, true);
        // Accepted cases end here; what follows describes a refusal only.
        if (!refused) {
            QVERIFY2(result.isSuccess(), qPrintable(failureText(result)));
            QCOMPARE(f.runs->started.size(), 1);
            return;
        }
        QCOMPARE(failureText(result), QStringLiteral("Not enough disk space to retry this download"));
        // The failure is held as an exception pointer, so its machine-readable code can be reached
        // only by rethrowing it. The message check above has already left the slot if the retry
        // did not fail this way.
        try {
            std::rethrow_exception(result.exceptionOrNull());
        } catch (const AppException& e) {
            QCOMPARE(QString::fromStdString(e.data().value("code", std::string())),
                     QStringLiteral("insufficient_disk_space"));
        }
        // The row keeps its failed status but now carries the disk message in place of the earlier
        // server error, so the user sees why the retry did not start.
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::failed);
        QVERIFY(f.row(id).errorMessage.value_or(QString()).contains(QStringLiteral("Not enough disk space")));
        QVERIFY(
            f.lines.contains(QStringLiteral("Retry preflight rejected download %1: no reusable temp media, "
                                            "outputRequired=1000000000 bytes, tempRequired=2000000000 bytes")
                                 .arg(id)));
        QVERIFY(f.runs->started.isEmpty());
    }

    void aCompletedRowRunsAgainOnlyAsARestart() {
        RetryFixture f;
        const QString workspace = QDir(f.ytdlp->root).filePath(QStringLiteral("1_work"));
        const qint64 id =
            f.add(DownloadMethod::ytdlp, DownloadStatus::downloading, QStringLiteral("clip.mp4"), workspace);
        // Bytes and speed are made non-zero on purpose: the zeroes checked after the restart then
        // prove that it cleared them.
        waitTask(f.data->updateDownloadProgressWithTotal(id, 500, 7, 500));
        waitTask(f.data->updateDownloadStatus(id, DownloadStatus::completed));
        // Gives the completed row something to resume from, so the test can tell a true restart,
        // which must drop the checkpoint, from a resume.
        f.runs->checkpointed.insert(workspace);

        // Without the restart option a completed row is refused and stays completed, so the second
        // call below starts from the same state.
        QCOMPARE(failureText(f.retry(id, false, false)),
                 QStringLiteral("This download is already complete."));
        KORVEL_COMPARE_ENUM(f.row(id).status, DownloadStatus::completed);

        RetryOptions restart;
        restart.manualRetry = true;
        restart.restartFromBeginning = true;
        QVERIFY(f.retry(id, false, false, restart).isSuccess());
        // Exactly one discard, for this workspace. The refused call above must not have touched
        // the checkpoint.
        QCOMPARE(f.runs->discarded, QStringList{workspace});
        const DownloadEntity row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::downloading);
        // The row lets go of its old workspace, which is also why the run is started without an
        // existing one.
        QVERIFY(!row.tempDirPath);
        QCOMPARE(row.downloadedBytes, qint64(0));
        QCOMPARE(row.speed, qint64(0));
        QCOMPARE(f.runs->started.size(), 1);
        QVERIFY(!f.runs->started.first().existingWorkspace);
    }

    // Each row carries a single reason to refuse, so the message shows which check answered.
    void refusals_data() {
        QTest::addColumn<QString>("method");
        QTest::addColumn<std::optional<QString>>("intent");
        QTest::addColumn<bool>("stillStopping");
        QTest::addColumn<QString>("message");
        QTest::newRow("engine still stopping")
            << DownloadMethod::ytdlp << std::optional<QString>() << true
            << QStringLiteral("The previous download attempt is still stopping. Try again shortly.");
        QTest::newRow("one-shot POST") << DownloadMethod::directPostOnce << std::optional<QString>() << false
                                       << QStringLiteral("A one-shot browser POST cannot be retried.");
        // The row names an intent, but no journal entry is written for it, so there is no recipe
        // to read back.
        QTest::newRow("browser recipe missing")
            << DownloadMethod::ytdlp
            << std::optional<QString>(QStringLiteral("intent_0123456789abcdef01234567")) << false
            << QStringLiteral("The saved browser download recipe is missing.");
    }
    void refusals() {
        QFETCH(QString, method);
        QFETCH(std::optional<QString>, intent);
        QFETCH(bool, stillStopping);
        QFETCH(QString, message);
        RetryFixture f;
        // Filled in by hand so that the method and the intent id can come from the data row.
        NewDownload created;
        created.url = QStringLiteral("https://example.com/v/clip.mp4");
        created.filename = QStringLiteral("clip.mp4");
        created.savePath = f.saveDir;
        created.platform = QStringLiteral("unknown");
        created.downloadMethod = method;
        created.browserIntentId = intent;
        const qint64 id = waitTask(f.repository->createDownload(created)).dataOrThrow().id;
        waitTask(f.data->updateDownloadStatus(id, DownloadStatus::failed, QStringLiteral("serverError:x")));
        f.runs->stillStopping = stillStopping;
        QCOMPARE(failureText(f.retry(id, false, true)), message);
        const DownloadEntity row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::failed);
        // An attempt was to be counted, so 0 shows that the refusal came before the count was
        // touched.
        QCOMPARE(row.retryCount, 0);
        QVERIFY(f.runs->started.isEmpty());
    }

    // With the daemon switched off, a row it owned is refused before it
    // moves or spends an attempt, so it is never left downloading unrun.
    void aDaemonOwnedRowIsRefusedWhileTheDaemonIsOff() {
        RetryFixture f;
        const qint64 id = f.add(DownloadMethod::direct, DownloadStatus::failed);
        // Marks the row as the daemon's before the retry. Ownership, not the download method, is
        // what makes the retry refuse it.
        waitTask(f.data->prepareDaemonOwnership(QStringLiteral("cmd-1"), id));
        QCOMPARE(failureText(f.retry(id, false, true)),
                 QStringLiteral("The download daemon service is unavailable"));
        const DownloadEntity row = f.row(id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::failed);
        QCOMPARE(row.retryCount, 0);
        // The native engine must not step in for the missing daemon.
        QVERIFY(f.native->calls.isEmpty());
    }

    // A page that referred to a media file is the referer of its retry; a
    // recognised platform's page or the media URL itself is not.
    void theSourcePageStampsTheMediaUrl_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("stamped");
        QTest::addColumn<bool>("hls");
        // The extension is in capitals so that the manifest check has to ignore case.
        QTest::newRow("page") << "https://blog.example.org/post"
                              << "https://cdn.example.org/v/PLAY.M3U8" << true << true;
        // A source equal to the media URL says nothing about a referring page, so nothing is
        // stamped.
        QTest::newRow("same url") << "https://cdn.example.org/v.mp4"
                                  << "https://cdn.example.org/v.mp4" << false << false;
        QTest::newRow("platform page") << "https://www.youtube.com/watch?v=abc"
                                       << "https://cdn.example.org/v.mp4" << false << false;
    }
    void theSourcePageStampsTheMediaUrl() {
        QFETCH(QString, source);
        QFETCH(QString, url);
        QFETCH(bool, stamped);
        QFETCH(bool, hls);
        auto holder = std::make_shared<DownloadRefererHolder>();
        RetryFixture f;
        f.stampInto(holder);
        NewDownload created;
        created.url = url;
        created.sourceUrl = source;
        created.title = QStringLiteral("Clip");
        created.filename = QStringLiteral("clip.mp4");
        created.savePath = f.saveDir;
        created.platform = QStringLiteral("unknown");
        created.downloadMethod = DownloadMethod::ytdlp;
        const qint64 id = waitTask(f.repository->createDownload(created)).dataOrThrow().id;
        // Queued, so that the retry below counts as a plain start and needs neither a budget nor a
        // wait.
        waitTask(f.data->updateDownloadStatus(id, DownloadStatus::queued));
        QVERIFY(f.retry(id, false, false).isSuccess());
        QCOMPARE(holder->lookup(url).has_value(), stamped);
        // Without a stamp the lookup is empty and must not be dereferenced.
        if (stamped) {
            QCOMPARE(*holder->lookup(url), source);
            QCOMPARE(holder->lookupTitle(url), std::optional<QString>(QStringLiteral("Clip")));
            QCOMPARE(holder->isHlsManifest(url), hls);
        }
    }

    // The companion browser's kept request signs a retry in: its headers are
    // stamped for the media URL and its cookie list replaces a cookie file;
    // a context without cookies leaves the plan's cookies alone.
    void aKeptBrowserRequestCarriesIntoTheRetry() {
        auto holder = std::make_shared<DownloadRefererHolder>();
        RetryFixture f;
        f.stampInto(holder);
        const QString cookies = QStringLiteral("# Netscape HTTP Cookie File\ncdn.example.org\tFALSE\t/\tFALSE\t0\ts\t1\n");
        // Keeps the order of the loop: ids[0] is a.mp4 and ids[1] is b.mp4. The retries run one
        // after the other in this order, so started[0] and started[1] match them.
        QList<qint64> ids;
        for (const QString& url : {QStringLiteral("https://cdn.example.org/a.mp4"), QStringLiteral("https://cdn.example.org/b.mp4")}) {
            NewDownload created;
            created.url = url;
            created.sourceUrl = QStringLiteral("https://blog.example.org/post");
            created.title = QStringLiteral("Clip");
            created.filename = QStringLiteral("clip.mp4");
            created.savePath = f.saveDir;
            created.platform = QStringLiteral("unknown");
            created.downloadMethod = DownloadMethod::ytdlp;
            ids << waitTask(f.repository->createDownload(created)).dataOrThrow().id;
            waitTask(f.data->updateDownloadStatus(ids.last(), DownloadStatus::queued));
        }
        BrowserDirectRequestContext signedIn;
        signedIn.headers = {{"referer", "https://shop.example.org/"}, {"x-a", "1"}};
        signedIn.originScopedHeaders = true;
        signedIn.netscapeCookies = cookies;
        f.browserRequests->kept.insert(ids[0], signedIn);
        // An entry that exists but is empty, which is a different case from having no entry at
        // all.
        f.browserRequests->kept.insert(ids[1], BrowserDirectRequestContext{});
        RetryDownloadPlan plan;
        // Both retries get this same plan. The first must lose the cookie file to the kept cookies
        // and the second must still have it.
        plan.cookiesFile = QStringLiteral("/cookies.txt");
        for (qint64 id : ids)
            QVERIFY(waitTask(f.control->retryDownload(id, false, false, plan, {})).isSuccess());
        QCOMPARE(f.runs->started.size(), 2);

        const QString first = QStringLiteral("https://cdn.example.org/a.mp4");
        // The kept request's referer header wins over the row's source page on blog.example.org.
        QCOMPARE(holder->lookup(first), std::optional<QString>(QStringLiteral("https://shop.example.org/")));
        // Headers are filed under the origin of the media URL, scheme and host without the path.
        QCOMPARE(holder->lookupRequestHeadersByOrigin(first)->value(QStringLiteral("https://cdn.example.org")),
                 signedIn.headers);
        QCOMPARE(f.runs->started[0].plan->cookiesNetscapeContent, std::optional<QString>(cookies));
        QCOMPARE(f.runs->started[0].plan->cookiesFile, std::nullopt);

        // No headers to stamp: the source page is the referer, the cookie file stays.
        QCOMPARE(holder->lookup(QStringLiteral("https://cdn.example.org/b.mp4")),
                 std::optional<QString>(QStringLiteral("https://blog.example.org/post")));
        QCOMPARE(f.runs->started[1].plan->cookiesFile, std::optional<QString>(QStringLiteral("/cookies.txt")));
    }

    // A browser intent's retry runs the recipe the companion browser handed
    // over, read back from its journal entry, with the intent's credentials.
    void aBrowserRecipeIsRestored_data() {
        // The first three columns are input: which envelope to build, a JSON list of path and
        // value pairs to change in it, and whether the recipe falls back. The others describe the
        // expected run.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("changes");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("runUrl");
        QTest::addColumn<bool>("infoJson");
        QTest::addColumn<QString>("referer");
        QTest::newRow("youtube page") << "ytdlp" << "[]" << false << youtubeRetrySelector
                                      << "https://www.youtube.com/watch?v=abcdefghijk" << false << "";
        QTest::newRow("resolved youtube streams")
            << "resolved" << "[]" << false << youtubeRetrySelector << "https://www.youtube.com/watch?v=abcdefghijk"
            << false << "";
        // Swaps the watch page for a page that names no video. The retry then has no page to run
        // and must use the media URL with the resolved streams as info JSON.
        const QString feedPage = QStringLiteral("[[\"/recipe/pageUrl\", \"https://www.youtube.com/feed/library\"]]");
        QTest::newRow("resolved streams without a watch page")
            << "resolved" << feedPage << false << QStringLiteral("korvel-video+korvel-audio/") + youtubeRetrySelector
            << "https://media.example.net/videoplayback?itag=137" << true << "";
        // Falling back drops only the named stream pair from the front of the selector; the URL
        // and the info JSON stay.
        QTest::newRow("the same, falling back") << "resolved" << feedPage << true << youtubeRetrySelector
                                                << "https://media.example.net/videoplayback?itag=137" << true << "";
        QTest::newRow("direct file") << "direct" << "[]" << false << "best" << "https://cdn.example.org/v/clip.mp4"
                                     << false << "https://blog.example.org/post";
    }
    void aBrowserRecipeIsRestored() {
        QFETCH(QString, base);
        QFETCH(QString, changes);
        QFETCH(bool, fallback);
        QFETCH(QString, format);
        QFETCH(QString, runUrl);
        QFETCH(bool, infoJson);
        QFETCH(QString, referer);
        auto holder = std::make_shared<DownloadRefererHolder>();
        RetryFixture f;
        f.stampInto(holder);
        const Json envelope = browserEnvelopeJson(base, changes);
        // The row is stored under the recipe's media URL and the holder is asked for the same one,
        // even where the run itself uses the watch page.
        const QString mediaUrl = jsonString(envelope["recipe"]["sourceUrl"]);
        const qint64 id = f.addBrowserIntent(jsonString(envelope["intent"]["intentId"]), mediaUrl,
                                             toQString(envelope.dump()));
        RetryOptions options;
        options.browserRecipeFallback = fallback;
        // No plan is passed in, so the format and info JSON checked below can only have come from
        // the recipe.
        QVERIFY(waitTask(f.control->retryDownload(id, false, false, std::nullopt, options)).isSuccess());
        QCOMPARE(f.runs->started.size(), 1);
        const YtDlpRetryRunArgs& run = f.runs->started[0];
        QCOMPARE(run.url, runUrl);
        QCOMPARE(run.plan->format, std::optional<QString>(format));
        QCOMPARE(run.plan->resolvedMediaInfoJson.has_value(), infoJson);
        QVERIFY(!run.plan->extractAudio);
        QCOMPARE(holder->lookup(mediaUrl).value_or(QString()), referer);
    }

    // Credentials kept for the intent sign the run in: a Cookie header
    // becomes cookie text for the recipe's host, the other headers travel
    // with the media URL.
    void theIntentsCredentialsSignTheRunIn() {
        auto holder = std::make_shared<DownloadRefererHolder>();
        RetryFixture f;
        f.stampInto(holder);
        const Json envelope = resolvedYoutubeEnvelopeJson();
        const QString intent = jsonString(envelope["intent"]["intentId"]);
        const QString mediaUrl = jsonString(envelope["recipe"]["sourceUrl"]);
        // Saves the credentials under the intent's id, the same id the row gets below; that id is
        // what ties them to the retry.
        QVERIFY(waitTask(f.browserSessions->write(intent, std::nullopt, {},
                                                  {{QStringLiteral("Cookie"), QStringLiteral("sid=1")},
                                                   {QStringLiteral("Authorization"), QStringLiteral("Bearer t")}})));
        const qint64 id = f.addBrowserIntent(intent, mediaUrl, toQString(envelope.dump()));
        // Here the caller does bring a plan. Its cookie file and audio choice must come through
        // next to what the credentials add.
        RetryDownloadPlan plan;
        plan.cookiesFile = QStringLiteral("/cookies.txt");
        plan.extractAudio = true;
        QVERIFY(waitTask(f.control->retryDownload(id, false, false, plan, {})).isSuccess());
        const RetryDownloadPlan& ran = *f.runs->started.at(0).plan;
        // The header "sid=1" is split into name and value and bound to media.example.net, the host
        // of the media URL and not that of the page. In the Netscape format the TRUE restricts it
        // to secure connections and the 0 makes it a session cookie.
        QCOMPARE(ran.cookiesNetscapeContent,
                 std::optional<QString>(QStringLiteral("# Netscape HTTP Cookie File\nmedia.example.net\tFALSE\t/\tTRUE\t0\tsid\t1\n")));
        // Unlike a kept browser request, the intent's credentials leave the plan's cookie file in
        // place.
        QCOMPARE(ran.cookiesFile, plan.cookiesFile);
        QVERIFY(ran.extractAudio);
        // Header names come out in lower case, and Cookie is missing because it has already become
        // cookie text.
        const HeaderMap sent{{QStringLiteral("authorization"), QStringLiteral("Bearer t")}};
        QCOMPARE(holder->lookupHeaders(mediaUrl), std::optional<HeaderMap>(sent));
        QCOMPARE(holder->lookupRequestHeadersByOrigin(mediaUrl),
                 (std::optional<QMap<QString, HeaderMap>>(QMap<QString, HeaderMap>{{QStringLiteral("https://media.example.net"), sent}})));
    }

    // The failure is what the caller is told, the logged code is for diagnosis: two different
    // causes share one message and differ only in the log.
    void aRecipeThatCannotBeReadFailsTheRetry_data() {
        QTest::addColumn<QString>("envelope");
        QTest::addColumn<bool>("journal");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("logged");
        QTest::newRow("no journal entry") << QString() << false << "The saved browser download recipe is missing." << "";
        // Valid JSON but an array, so it passes the parser and fails on its shape.
        QTest::newRow("not an object") << "[1]" << true << "The saved browser download recipe is invalid."
                                       << "envelope_not_object";
        // Both parts are there as objects, but the intent is empty and is the first thing
        // rejected.
        QTest::newRow("broken rule") << "{\"intent\": {}, \"recipe\": {}}" << true
                                     << "The saved browser download recipe is invalid." << "intent_shape_invalid";
    }
    void aRecipeThatCannotBeReadFailsTheRetry() {
        QFETCH(QString, envelope);
        QFETCH(bool, journal);
        QFETCH(QString, failure);
        QFETCH(QString, logged);
        RetryFixture f;
        const QString intent = QStringLiteral("intent_0123456789abcdef01234567");
        qint64 id = 0;
        if (journal) {
            id = f.addBrowserIntent(intent, QStringLiteral("https://cdn.example.org/v/clip.mp4"), envelope);
        } else {
            // Writes the intent id straight into the row, so that the row points at a recipe while
            // the journal has no entry for it.
            id = f.addFailed(0);
            f.exec(QStringLiteral("UPDATE downloads SET browser_intent_id = ?1 WHERE id = ?2"), {intent, id});
        }
        QCOMPARE(failureText(waitTask(f.control->retryDownload(id, false, false, std::nullopt, {}))), failure);
        QVERIFY(f.runs->started.isEmpty());
        // Where no code is expected, nothing is claimed about the log either way.
        if (!logged.isEmpty())
            QVERIFY(f.lines.contains(QStringLiteral("Browser recipe restore failed for download %1: %2").arg(id).arg(logged)));
    }
};

// The generated moc source is included below because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
KORVEL_TEST_CLASS(RetryDownloadTest);
#include "tst_retry_download.moc"
