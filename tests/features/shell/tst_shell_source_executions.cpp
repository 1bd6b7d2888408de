/*
 * Runs the shell against a real database to check its start-up recovery, its due-work scheduler,
 * its counts of running work and the pausing of executions for an update. A test writes its rows
 * first, then calls start(), which builds the shell over fake ports; what the shell does is read
 * back from the database, the recorded calls, the tray notes and the counters. Time moves through
 * the fixture's timers, so waits of seconds or minutes pass at once. The fixture outlives the
 * shell, and a test can end one shell and start another over the same rows and preferences.
 */
#include "fake_shell_ports.h"
#include "core/database/database_session.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/services/providers/application_service_providers.h"
#include "features/shell/presentation/app_scaffold_state.h"
#include "shell_container.h"
#include "shell_translations.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTest>
#include <future>

using namespace korvel;
using namespace korvel::test;

namespace {

// The shell's own pausable work, whose queue wakes are counted instead of
// reaching the queue.
struct CountedQueueWakes final : UpdatePausableWork {
    // Shares ownership of the wrapped work but only refers to the counter, which therefore has to
    // outlive this object and every port that holds it.
    CountedQueueWakes(std::shared_ptr<UpdatePausableWork> inner, int& wakes)
        : inner(std::move(inner))
        , wakes(wakes)
    {
    }
    QList<qint64> pausableDownloadIds() override { return inner->pausableDownloadIds(); }
    QCoro::Task<QSet<qint64>> pauseDownloads(QList<qint64> ids) override { return inner->pauseDownloads(std::move(ids)); }
    QCoro::Task<bool> resumeDownload(qint64 id, RecoveryScope scope) override { return inner->resumeDownload(id, scope); }
    QCoro::Task<std::optional<DownloadStatus>> downloadStatus(qint64 id) override { return inner->downloadStatus(id); }
    // The one call that is not forwarded: the inner work does not learn of the wake.
    void wakeDownloadQueue() override { ++wakes; }
    QCoro::Task<QSet<QString>> activeExecutionIds() override { return inner->activeExecutionIds(); }
    QCoro::Task<bool> setExecutionControlIntent(QString id, SourceExecutionControlIntent intent) override
    {
        return inner->setExecutionControlIntent(std::move(id), intent);
    }

    std::shared_ptr<UpdatePausableWork> inner;
    int& wakes;
};

// Spelled out rather than built with prefsKey, so a change to the key's format makes the journal
// checks below fail instead of passing along with it.
const QString pauseJournalKey = QStringLiteral("app_update_install_paused_work_korvel_v1");

// A shell over a real database file whose home screen only records what
// the shell hands it. The shell starts when the test says, once its rows
// are in place.
struct ExecutionShell : ShellContainer {
    // Stands in for the home screen and is handed to the shell by address.
    QObject home;
    // What the tray was told, oldest first, without the first word of each note. Tests mostly look
    // at the last entry.
    QStringList tray;
    // Lives in the fixture rather than in the port, so it adds up over all shells a test starts.
    int queueWakes = 0;
    // The three fakes are made once and passed to every shell that start() builds, so a test can
    // set them up before the start and read them after the shell is gone.
    std::shared_ptr<FakeDownloadWork> work = std::make_shared<FakeDownloadWork>(*container);
    std::shared_ptr<FakeExecutionRuns> runs = std::make_shared<FakeExecutionRuns>();
    std::shared_ptr<FakeNativeEngine> engine = std::make_shared<FakeNativeEngine>();
    std::unique_ptr<AppScaffoldState> shell;

    explicit ExecutionShell(QList<DownloadEntity> rows = {}) : ShellContainer(std::move(rows)) {}
    // The shell goes first, while the home object, the tray list and the wake counter that its
    // ports point to still exist, and before the container in the base class.
    ~ExecutionShell() { shell.reset(); }

    // Can be called again for a second shell. If the first is still held in the field, it is
    // destroyed only after the new one has been built; a test that needs another order resets or
    // moves the field first.
    void start(bool withHome = true)
    {
        auto update = std::make_shared<FakeSelfUpdate>();
        update->authority = true;
        update->mandatory = true;
        ShellPorts ports = testShellPorts(*container, update);
        auto counts = std::make_shared<FakeShellTray>();
        // section with start 1 keeps everything after the first space, so a note of one word
        // followed by 3 0 is stored as "3 0".
        counts->note = [this](const QString& step) { tray << step.section(QLatin1Char(' '), 1); };
        ports.tray = counts;
        // Wraps the work that testShellPorts supplied. The old pointer is copied into the wrapper
        // before the port is overwritten, so pausing and resuming still reach it.
        ports.pausableWork = std::make_shared<CountedQueueWakes>(ports.pausableWork, queueWakes);
        ports.downloadWork = work;
        ports.executionRuns = runs;
        ports.nativeEngine = engine;
        shell = makeTestShell(*container, std::move(ports));
        // The home screen is set before the start, so recovery can hand it work at once. Without
        // it, the test has to set one later.
        if (withHome)
            shell->setHomeScreen(&home);
        shell->start();
    }
    bool settle() { return settleDueWork(*shell); }
    // Returns once recovery has ended, whether it succeeded or not; a test has to look at the rows
    // to tell which. A failed check ends only this helper, and the calling test goes on.
    void waitForRecovery()
    {
        // Polled tightly: what recovery put off until the next frame must not run first.
        // Bounded by time, not by turns, so a slow machine waits as long as a fast one.
        QDeadlineTimer deadline(30000);
        while (!shell->sourceExecutionRecoveryEnded() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QVERIFY(shell->sourceExecutionRecoveryEnded());
    }
    // An item a dead process was preparing when it ended.
    void addAbandonedPreparation(const QString& execution, const QString& owner = QStringLiteral("app-dead"))
    {
        // The session and its item name the same dead owner. For execution e1 the item is v-e1 and
        // stands in the state extracting.
        executions.addSession(execution, QStringLiteral("active"), {{QStringLiteral("runtime_owner_id"), owner}});
        executions.addItem(execution, QStringLiteral("v-") + execution, 0, QStringLiteral("extracting"),
                           {{QStringLiteral("runtime_owner_id"), owner}});
    }
    // A live stream waiting for its probe, due `inSeconds` from now.
    void addLiveWatch(const QString& execution, qint64 inSeconds = 0)
    {
        // The item for e1 is s-e1, which serves as its media id too. With 0 seconds the probe is
        // due as soon as the shell looks.
        executions.addSession(execution);
        executions.addItem(execution, QStringLiteral("s-") + execution, 0, QStringLiteral("skeleton"),
                           {{QStringLiteral("trigger_kind"), QStringLiteral("liveWatch")},
                            {QStringLiteral("canonical_media_id"), QStringLiteral("s-") + execution},
                            {QStringLiteral("next_probe_at"), executions.now().addSecs(inSeconds)}});
    }
    // Fires what falls due in the interval, then gives the event loop one turn. Work that needs
    // more turns is finished by settle() or driveDueWorkUntil().
    void advance(std::chrono::seconds by)
    {
        timers->advance(by);
        QCoreApplication::processEvents();
    }
};

// Keeps the database thread on one job until `released` is set.
QCoro::Task<int> occupyDatabase(std::shared_ptr<AppDatabase> db, std::shared_future<void> released)
{
    // A QCoro task starts running when it is called, so the job is already on its way when this
    // function returns to the test, before anyone waits for the task. The future is captured by
    // value and stays valid for the job's whole life.
    auto call = db->run([released](DatabaseSession&) {
        released.wait();
        return 0;
    });
    co_return co_await std::move(call);
}

} // namespace

class ShellSourceExecutionsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installed once for the whole class and taken back after the last test. The check on the quit
    // question reads visible text.
    void initTestCase() { installTranslations(); }
    void cleanupTestCase() { AppLocalizations::install(nullptr); }

    void startupRecoveryRepairsAnnouncesAndResumes_data()
    {
        QTest::addColumn<bool>("homeAtStart");
        QTest::newRow("home screen there") << true;
        QTest::newRow("home screen one frame late") << false;
    }
    void startupRecoveryRepairsAnnouncesAndResumes()
    {
        QFETCH(bool, homeAtStart);
        ExecutionShell f;
        // Two cases side by side: e1 was cut off while preparing and has to be repaired, whereas
        // the other execution is complete and only has to be announced.
        f.addAbandonedPreparation(QStringLiteral("e1"));
        f.executions.addSession(QStringLiteral("done"), QStringLiteral("completed"));
        f.executions.addItem(QStringLiteral("done"), QStringLiteral("w1"), 0, QStringLiteral("completed"));
        f.start(homeAtStart);
        f.waitForRecovery();
        // The repair puts the item back from extracting to skeleton, from where it can be prepared
        // again, and counts one abnormal death.
        QCOMPARE(f.executions.item(QStringLiteral("state"), QStringLiteral("v-e1")), QStringLiteral("skeleton"));
        QCOMPARE(f.executions.item(QStringLiteral("abnormal_death_count"), QStringLiteral("v-e1")), QStringLiteral("1"));
        QCOMPARE(f.executionToasts, QStringList{"source-execution-done"});
        // Recovery ends without a home screen, but the resume waits for one: no call is recorded
        // until the screen is set.
        if (!homeAtStart) {
            QVERIFY(f.runs->calls.isEmpty());
            f.shell->setHomeScreen(&f.home);
        }
        QTRY_COMPARE(f.runs->calls, QStringList{"resume"});
        // The first tick does not repeat what start-up did.
        QVERIFY(f.driveDueWorkUntil([&f] { return f.work->dueStarts >= 1; }));
        QVERIFY(f.settle());
        QCOMPARE(f.runs->calls, QStringList{"resume"});
        // A count of 2 would mean that the first tick had repaired the same item a second time.
        QCOMPARE(f.executions.item(QStringLiteral("abnormal_death_count"), QStringLiteral("v-e1")), QStringLiteral("1"));
    }

    void dueWorkWaitsForTheStartupRecovery()
    {
        ExecutionShell f;
        f.addAbandonedPreparation(QStringLiteral("e1"));
        // Declared after the fixture and so destroyed before it. If a check fails early, the
        // abandoned promise makes the future ready, and the job's wait() returns before the shell
        // is torn down.
        auto release = std::make_shared<std::promise<void>>();
        // The database is occupied before the start, so recovery cannot get its queries through
        // until the promise is set.
        auto busy = occupyDatabase(f.executions.db, release->get_future().share());
        f.start();
        // Advancing by zero fires the timers that are due now without moving the clock. Five turns
        // give the scheduler room to run too early if it were going to.
        for (int i = 0; i < 5; ++i) {
            f.timers->advance(Microseconds(0));
            QCoreApplication::processEvents();
        }
        // The first pass has its lease and waits; nothing due has run.
        QVERIFY(f.shell->dueWorkRunning());
        QCOMPARE(f.work->dueStarts, 0);
        release->set_value();
        // The blocking job is waited for here, so the checks that follow run with the database
        // thread free again.
        waitTask(std::move(busy));
        QVERIFY(f.driveDueWorkUntil([&f] { return f.work->dueStarts >= 1; }));
        QVERIFY(f.shell->sourceExecutionRecoveryEnded());
        QCOMPARE(f.executions.item(QStringLiteral("state"), QStringLiteral("v-e1")), QStringLiteral("skeleton"));
    }

    // After a recovery that succeeded, the first tick must not repair again. The row is claimed by
    // hand once recovery has ended; if it were treated like the abandoned ones, its state would
    // read skeleton.
    void theFirstTickLeavesClaimsOfThisProcessAlone()
    {
        ExecutionShell f;
        f.executions.addSession(QStringLiteral("e1"));
        f.executions.addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, QStringLiteral("skeleton"));
        f.start();
        f.waitForRecovery();
        // The resumed execution is being prepared by this very process.
        f.executions.write(QStringLiteral("playlist_execution_items"),
                           QStringLiteral("UPDATE playlist_execution_items SET state = 'extracting',"
                                          " runtime_owner_id = 'app-this' WHERE video_id = 'v1'"));
        QVERIFY(f.driveDueWorkUntil([&f] { return f.work->dueStarts >= 1; }));
        QVERIFY(f.settle());
        QCOMPARE(f.executions.item(QStringLiteral("state"), QStringLiteral("v1")), QStringLiteral("extracting"));
        QCOMPARE(f.executions.item(QStringLiteral("runtime_owner_id"), QStringLiteral("v1")), QStringLiteral("app-this"));
    }

    void aFailedStartupRecoveryIsRetriedByTheFirstTick()
    {
        ExecutionShell f;
        f.addAbandonedPreparation(QStringLiteral("e1"));
        // The trigger refuses every update of a session, which makes recovery fail. It does not
        // cover the items, yet the item below still reads extracting: a failed recovery leaves no
        // half of its repair behind.
        f.executions.sql(QStringLiteral("CREATE TRIGGER refuse_recovery BEFORE UPDATE ON playlist_execution_sessions"
                                        " BEGIN SELECT RAISE(ABORT, 'database is locked'); END"));
        f.start();
        f.waitForRecovery();
        QCOMPARE(f.executions.item(QStringLiteral("state"), QStringLiteral("v-e1")), QStringLiteral("extracting"));
        // Nothing is resumed after a failed recovery, even though the home screen is there.
        QVERIFY(f.runs->calls.isEmpty());
        // Only the obstacle is removed. The same shell goes on running, so the repair seen below
        // is the work of its own tick.
        f.executions.sql(QStringLiteral("DROP TRIGGER refuse_recovery"));
        // Due work was not switched off, and its first pass repairs what start-up could not.
        QVERIFY(f.driveDueWorkUntil([&f] { return f.work->dueStarts >= 1; }));
        QVERIFY(f.settle());
        QCOMPARE(f.executions.item(QStringLiteral("state"), QStringLiteral("v-e1")), QStringLiteral("skeleton"));
        QCOMPARE(f.runs->calls, QStringList{"resume"});
    }

    void dueLiveProbesHandTheirExecutionsToTheHomeScreen()
    {
        ExecutionShell f;
        f.addLiveWatch(QStringLiteral("e1"));
        f.addLiveWatch(QStringLiteral("e2"));
        f.start();
        // Both run without time moving: a probe that leaves another due runs the next at once.
        QVERIFY(f.driveDueWorkUntil([&f] { return f.liveProbes.size() == 2; }));
        // Settling before the comparison lets a surplus probe or run show up, which would break
        // the exact list.
        QVERIFY(f.settle());
        // The filter keeps the calls that name an execution and drops the plain resume from
        // start-up.
        QCOMPARE(f.runs->calls.filter(QStringLiteral("run ")), (QStringList{"run e1", "run e2"}));
    }

    void aNewLiveItemWakesTheScheduler()
    {
        ExecutionShell f;
        f.start();
        // Lets the scheduler come to rest with nothing to probe, so the item added next is one it
        // could not have known about when it last planned its sleep.
        QVERIFY(f.settle());
        QVERIFY(f.work->dueStarts >= 1);
        QVERIFY(f.liveProbes.isEmpty());
        f.addLiveWatch(QStringLiteral("e1"));
        QVERIFY(f.driveDueWorkUntil([&f] { return f.liveProbes.size() == 1; }));
        QVERIFY(f.settle());
        QCOMPARE(f.runs->calls.filter(QStringLiteral("run ")), QStringList{"run e1"});
    }

    // In the first two columns -1 means that there is no such work. The wake is expected at the
    // smaller of the remaining values: 120 and 45 give 45.
    void theSchedulerSleepsUntilTheEarlierDueTime_data()
    {
        QTest::addColumn<int>("probeIn");
        QTest::addColumn<int>("downloadIn");
        QTest::addColumn<int>("wakesAfter");
        QTest::newRow("probe first") << 60 << 120 << 60;
        QTest::newRow("download first") << 120 << 45 << 45;
        QTest::newRow("probe only") << 90 << -1 << 90;
        QTest::newRow("download only") << -1 << 30 << 30;
    }
    void theSchedulerSleepsUntilTheEarlierDueTime()
    {
        QFETCH(int, probeIn);
        QFETCH(int, downloadIn);
        QFETCH(int, wakesAfter);
        ExecutionShell f;
        if (probeIn >= 0)
            f.addLiveWatch(QStringLiteral("e1"), probeIn);
        // The fake download work expects milliseconds since the epoch, hence the factor of 1000.
        if (downloadIn >= 0)
            f.work->earliestAt = toMillisecondsSinceEpoch(f.clock->now()) + downloadIn * 1000;
        f.start();
        QVERIFY(f.settle());
        // Start-up makes at least one pass of its own. Later checks compare with this number, so
        // they do not depend on how many there were.
        const int before = f.work->dueStarts;
        QVERIFY(before >= 1);
        // Checks both sides of the due time. For a wake after 45 seconds, nothing may start at 44,
        // and the next second has to bring a new pass.
        f.advance(std::chrono::seconds(wakesAfter - 1));
        QVERIFY(f.settle());
        QCOMPARE(f.work->dueStarts, before);
        f.advance(std::chrono::seconds(1));
        QVERIFY(f.settle());
        QVERIFY(f.work->dueStarts > before);
    }

    void aClosedWorkGateHoldsTheTickFor30Seconds()
    {
        ExecutionShell f;
        f.addLiveWatch(QStringLiteral("e1"));
        // The install lease is taken before the start, so the very first tick meets a closed gate.
        // Recovery is not held by it and ends as usual.
        AdmissionLease install = f.container->read(processWorkAdmissionGateProvider).tryAcquireInstall();
        QVERIFY(install);
        f.start();
        f.waitForRecovery();
        QVERIFY(f.settle());
        f.advance(std::chrono::seconds(29));
        QVERIFY(f.settle());
        QCOMPARE(f.work->dueStarts, 0);
        QVERIFY(f.liveProbes.isEmpty());
        // Released at 29 seconds, before the next attempt at 30. If it were still held then, that
        // attempt would be turned away as well.
        install->release();
        f.advance(std::chrono::seconds(1));
        QVERIFY(f.driveDueWorkUntil([&f] { return f.liveProbes.size() == 1; }));
        QVERIFY(f.work->dueStarts >= 1);
    }

    // Three live downloads, two of them an active execution's, four in the
    // engine: one execution and 3 - 2 + (4 - 3) downloads.
    void executionsCountOnceAmongTheRunningWork()
    {
        ExecutionShell f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::downloading),
                          makeRow(3, DownloadStatus::downloading)});
        const qint64 first = f.executions.addDownload(QStringLiteral("downloading"));
        const qint64 second = f.executions.addDownload(QStringLiteral("downloading"));
        // The shell's rows and the database rows are separate and meet only through their ids, so
        // the test first makes sure that the database handed out 1 and 2. Row 3 belongs to no
        // execution.
        QCOMPARE((QList<qint64>{first, second}), (QList<qint64>{1, 2}));
        f.executions.addSession(QStringLiteral("e1"));
        f.executions.addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, QStringLiteral("downloading"),
                             {{QStringLiteral("download_id"), first}});
        f.executions.addItem(QStringLiteral("e1"), QStringLiteral("v2"), 1, QStringLiteral("downloading"),
                             {{QStringLiteral("download_id"), second}});
        f.engine->active = 4;
        f.start();
        const ActiveWorkActivity activity = waitTask(f.shell->activeWorkActivity());
        QCOMPARE(activity.sourceExecutions, 1);
        QCOMPARE(activity.downloads, 2);
        // The one download that the engine runs but the shell does not list. It is part of the 2
        // above, not added to it.
        QCOMPARE(activity.unpausableDownloads, 1);
        // Passing true asks for an authoritative reading, which has to agree with the ordinary one
        // while every source can be read.
        const ActiveWorkActivity authoritative = waitTask(f.shell->activeWorkActivity(true));
        QCOMPARE(authoritative, activity);
        // Agrees with one execution plus two downloads.
        QTRY_VERIFY(!f.tray.isEmpty() && f.tray.last() == QStringLiteral("3 0"));
    }

    void anUnreadableEngineCountLeavesTheListedDownloads_data()
    {
        // The engine can fail inside the task it returns or by throwing before there is a task,
        // and both have to end the same way.
        QTest::addColumn<bool>("beforeItsTask");
        QTest::newRow("the count fails") << false;
        QTest::newRow("the engine fails before its count starts") << true;
    }

    // The engine's count cannot be read: the two listed downloads stand for
    // it, and a reading that must be authoritative fails with the engine's error.
    void anUnreadableEngineCountLeavesTheListedDownloads()
    {
        QFETCH(bool, beforeItsTask);
        ExecutionShell f({makeRow(1, DownloadStatus::downloading), makeRow(2, DownloadStatus::downloading)});
        // Were this count read, it would raise the result from 2 to 5. A result of 2 therefore
        // shows that it was left out.
        f.engine->active = 5;
        f.engine->failure = std::make_exception_ptr(StateError(QStringLiteral("engine gone")));
        f.engine->failsBeforeItsTask = beforeItsTask;
        f.start();
        QCOMPARE(waitTask(f.shell->activeWorkActivity()).downloads, 2);
        QVERIFY_THROWS_EXCEPTION(StateError, waitTask(f.shell->activeWorkActivity(true)));
    }

    void aRunningExecutionAloneIsAskedAboutBeforeQuitting()
    {
        ExecutionShell f;
        f.executions.addSession(QStringLiteral("e1"));
        f.executions.addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, QStringLiteral("skeleton"));
        f.start();
        // Attached before quitting is requested, so the question cannot be missed. No download
        // exists here; the execution alone has to raise it.
        QSignalSpy questions(f.shell.get(), &AppScaffoldState::confirmationRequested);
        f.shell->quitNow(QStringLiteral("tray menu"));
        QTRY_COMPARE(questions.count(), 1);
        // The third argument is the text, which opens with the number of running items. The first
        // is the id that the answer has to carry.
        QVERIFY(questions.at(0).at(2).toString().startsWith(QStringLiteral("1 ")));
        f.shell->answerConfirmation(questions.at(0).at(0).toInt(), false);
        QVERIFY(!f.shell->quitting());
    }

    void aSlowSnapshotLeavesTheTrayWithTheLastKnownCount()
    {
        ExecutionShell f({makeRow(5, DownloadStatus::paused)});
        f.executions.addSession(QStringLiteral("e1"));
        f.executions.addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, QStringLiteral("skeleton"));
        f.start();
        // Waiting for this count makes sure the execution has been read once, as it is the value
        // the tray has to fall back on later.
        QTRY_VERIFY(!f.tray.isEmpty() && f.tray.last() == QStringLiteral("1 0"));
        // The database thread is busy; a download starts meanwhile.
        auto release = std::make_shared<std::promise<void>>();
        std::shared_future<void> released = release->get_future().share();
        auto busy = occupyDatabase(f.executions.db, released);
        // The new download is known from the store without the database, while the number of
        // executions cannot be read again as long as the job runs.
        f.store->setStatus(5, DownloadStatus::downloading);
        QCoreApplication::processEvents();
        f.advance(std::chrono::seconds(2));
        // One execution from the last reading plus the download that has just started.
        QTRY_COMPARE(f.tray.last(), QStringLiteral("2 0"));
        // Set only after the tray check: an earlier release would let a fresh reading supply the
        // number instead of the remembered one.
        release->set_value();
        waitTask(std::move(busy));
    }

    // A resume after a failed install, or at the next start, sets a held
    // execution running again, but never one the user cancelled meanwhile.
    void aMandatoryInstallHoldsRunningExecutionsUntilTheNextStart_data()
    {
        QTest::addColumn<bool>("cancelledMeanwhile");
        QTest::newRow("held") << false;
        QTest::newRow("cancelled while held") << true;
    }
    void aMandatoryInstallHoldsRunningExecutionsUntilTheNextStart()
    {
        QFETCH(bool, cancelledMeanwhile);
        ExecutionShell f;
        f.executions.addSession(QStringLiteral("e1"));
        f.executions.addItem(QStringLiteral("e1"), QStringLiteral("v1"), 0, QStringLiteral("skeleton"));
        f.start();
        // By the time the lease is handed out, the running execution has been told to pause and
        // the journal names it. The journal is what lets a later shell know whom to resume.
        AdmissionLease lease = waitTask(f.shell->updateInstallAdmission());
        QVERIFY(lease);
        QCOMPARE(f.executions.session(QStringLiteral("control_intent")), QStringLiteral("pause"));
        QCOMPARE(f.preferences.store->getString(pauseJournalKey).value_or(QString()),
                 QStringLiteral(R"({"execution_ids":["e1"],"download_ids":[]})"));
        // No WHERE clause is needed, as the test has a single session.
        if (cancelledMeanwhile)
            f.executions.sql(QStringLiteral("UPDATE playlist_execution_sessions SET control_intent = 'cancel'"));
        // The install did not end this process; the next shell resumes what the journal owes.
        lease->release();
        // The first shell is gone before the second starts, as between two runs of the program.
        // Database and preferences stay, and with them the journal.
        f.shell.reset();
        f.start();
        // The journal is removed once it has been dealt with, also when its only execution had
        // been cancelled and nothing was resumed.
        QTRY_VERIFY(!f.preferences.store->getString(pauseJournalKey));
        QCOMPARE(f.executions.session(QStringLiteral("control_intent")),
                 cancelledMeanwhile ? QStringLiteral("cancel") : QStringLiteral("run"));
        // The queue is woken once for the resumed execution and not at all when there was none to
        // resume.
        QCOMPARE(f.queueWakes, cancelledMeanwhile ? 0 : 1);
    }

    void theLiveAdmissionIsTakenBackOnlyFromItsOwner()
    {
        ExecutionShell f;
        f.start();
        // Moving the first shell out keeps it alive while the second one starts and puts its own
        // admission in place.
        auto older = std::move(f.shell);
        f.start();
        // The older shell goes last although it came first. Clearing the admission without
        // checking whose it is would take away the newer shell's.
        older.reset();
        QVERIFY(bool(f.container->read(sourceLiveAdmissionProvider).admit));
        f.shell.reset();
        QVERIFY(!f.container->read(sourceLiveAdmissionProvider).admit);
    }
};

KORVEL_TEST_CLASS(ShellSourceExecutionsTest);
#include "tst_shell_source_executions.moc"
