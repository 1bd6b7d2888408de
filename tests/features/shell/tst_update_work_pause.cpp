/*
 * Drives UpdateWorkPause against an in-memory preference store, a real admission gate and fakes
 * for the updater, the ready surfaces and the pausable work. The pause takes its activity
 * measurements from a queue that the test fills beforehand, so a test scripts what runs before the
 * pause and what still runs after it. The outcome shows in the fakes' own maps and lists, in the
 * gate's lease, and in a JSON journal in the preferences that must hold just the work still owed a
 * resume. waitTask finishes each coroutine first, so the checks below it see a settled state.
 */
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/storage/preferences/memory_store_fixture.h"
#include "fake_shell_ports.h"
#include "features/shell/presentation/update_work_pause.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <stdexcept>

using namespace korvel;
using namespace korvel::test;

namespace {

// Both keys repeat the literals the pause stores under. The tests seed and read the store by them,
// so a key changed on one side alone shows up here as a missing value or an ignored journal.
const QString kPausedWorkKey = QStringLiteral("app_update_install_paused_work_korvel_v1");
const QString fingerprintKey = QStringLiteral("app_update_ready_notification_korvel_v1");

// The downloads and the executions as the pause sees them: downloads by
// status, execution intents by id.
struct FakeWork final : UpdatePausableWork {
    QMap<qint64, DownloadStatus> statuses;
    QSet<qint64> refusedResumes;
    QList<qint64> paused;
    QList<qint64> resumed;
    QMap<QString, SourceExecutionControlIntent> intents;
    QSet<QString> stuckExecutions;
    int queueWakes = 0;

    // QMap iterates by key, so the ids come out in rising order whatever order a test filled them
    // in: {9, 4} is offered as 4, 9.
    QList<qint64> pausableDownloadIds() override
    {
        QList<qint64> ids;
        for (auto it = statuses.begin(); it != statuses.end(); ++it) {
            if (it.value() == DownloadStatus::downloading)
                ids << it.key();
        }
        return ids;
    }
    // Each id handed in ends up paused and is reported as paused. What a test wants to see still
    // running after the pause therefore has to come from the measurements, not from here.
    QCoro::Task<QSet<qint64>> pauseDownloads(QList<qint64> ids) override
    {
        for (qint64 id : ids) {
            statuses[id] = DownloadStatus::paused;
            paused << id;
        }
        co_return QSet<qint64>(ids.begin(), ids.end());
    }
    QCoro::Task<std::optional<DownloadStatus>> downloadStatus(qint64 id) override
    {
        // An unknown id answers nullopt, because value() alone would return a default-constructed
        // status that looks like a real one.
        if (!statuses.contains(id))
            co_return std::nullopt;
        co_return statuses.value(id);
    }
    // A refusal changes neither the status nor the resumed list, so a test can tell it from a
    // resume by looking at either.
    QCoro::Task<bool> resumeDownload(qint64 id, RecoveryScope scope) override
    {
        // The resume passes the update hold only inside its scope.
        if (!scope.contains(id) || refusedResumes.contains(id))
            co_return false;
        statuses[id] = DownloadStatus::downloading;
        resumed << id;
        co_return true;
    }
    QCoro::Task<QSet<QString>> activeExecutionIds() override
    {
        QSet<QString> running;
        for (auto it = intents.begin(); it != intents.end(); ++it)
            if (it.value() == SourceExecutionControlIntent::run)
                running.insert(it.key());
        co_return running;
    }
    // A stuck execution throws before the map is touched, so it keeps its former intent. The
    // exception is raised inside the coroutine and reaches the caller where it awaits the task.
    QCoro::Task<bool> setExecutionControlIntent(QString id, SourceExecutionControlIntent intent) override
    {
        if (stuckExecutions.contains(id))
            throw std::runtime_error("database is locked");
        intents[id] = intent;
        co_return true;
    }
    void wakeDownloadQueue() override { ++queueWakes; }
};

// The self-update, the work and the surfaces as the pause sees them.
struct PauseFixture {
    MemoryStore preferences;
    ProcessWorkAdmissionGate gate;
    std::shared_ptr<FakeSelfUpdate> update = std::make_shared<FakeSelfUpdate>();
    std::shared_ptr<FakeUpdateReadySurfaces> ready = std::make_shared<FakeUpdateReadySurfaces>();
    std::shared_ptr<FakeWork> work = std::make_shared<FakeWork>();
    QList<ActiveWorkActivity> measurements;
    // These references alias the fields of the shared FakeWork, so a test can fill and read them
    // without going through work. Members are initialised in declaration order, so work has to
    // stay above them.
    QMap<qint64, DownloadStatus>& statuses = work->statuses;
    QSet<qint64>& refusedResumes = work->refusedResumes;
    QList<qint64>& paused = work->paused;
    QList<qint64>& resumed = work->resumed;
    QMap<QString, SourceExecutionControlIntent>& intents = work->intents;
    QSet<QString>& stuckExecutions = work->stuckExecutions;
    int& queueWakes = work->queueWakes;
    // Declared last so that it is destroyed first, while the store, the gate and the measurements
    // it was built around still exist.
    std::unique_ptr<UpdateWorkPause> pause;

    // Gives one "id intent" text per execution in key order, so a test that adds "b" before "a"
    // still compares against "a ...", "b ...".
    QStringList intentNames() const
    {
        QStringList names;
        for (auto it = intents.begin(); it != intents.end(); ++it)
            names << it.key() + QLatin1Char(' ') + toString(it.value());
        return names;
    }

    explicit PauseFixture(PreferenceEntries initial = {})
        : preferences(makeMemoryStore(std::move(initial)))
    {
        // The default is a mandatory update the app may install. The version and checksum come
        // back in the fingerprint test as korvel|3.0.0|abc|required.
        update->authority = true;
        update->mandatory = true;
        update->version = QStringLiteral("3.0.0");
        update->checksum = QStringLiteral("abc");
        pause = std::make_unique<UpdateWorkPause>(preferences.store, gate, QStringLiteral("korvel"), update, ready, work,
                                                  [this](bool) -> QCoro::Task<ActiveWorkActivity> {
                                                      // Each measurement uses up one queued entry, and an
                                                      // empty queue reads as idle. A test must therefore
                                                      // queue an entry for each measurement that should
                                                      // find work.
                                                      co_return measurements.isEmpty() ? ActiveWorkActivity{}
                                                                                       : measurements.takeFirst();
                                                  });
    }
};

// The unpausable downloads are part of n, not added to it: downloads(1, 1) is one running download
// that cannot be paused.
ActiveWorkActivity downloads(int n, int unpausable = 0)
{
    ActiveWorkActivity activity;
    activity.downloads = n;
    activity.unpausableDownloads = unpausable;
    return activity;
}

} // namespace

class UpdateWorkPauseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void idleWorkIsAdmittedWithoutAJournal()
    {
        // Nothing is queued, so the measurement reads idle and the lease is granted with nothing
        // paused and nothing to write down.
        PauseFixture f;
        AdmissionLease lease = waitTask(f.pause->admission());
        QVERIFY(lease);
        QVERIFY(f.gate.installLeaseHeld());
        QVERIFY(!f.preferences.store->getString(kPausedWorkKey));
    }

    void aMandatoryInstallPausesAndJournalsRunningDownloads()
    {
        PauseFixture f;
        f.statuses = {{9, DownloadStatus::downloading}, {4, DownloadStatus::downloading}};
        // Two downloads run before the pause and none after it; the idle second reading is what
        // lets the install in.
        f.measurements = {downloads(2), ActiveWorkActivity{}};
        AdmissionLease lease = waitTask(f.pause->admission());
        QVERIFY(lease);
        // The journal is still there while the lease is held. If the process ended during the
        // install, the next start would find in it what to resume.
        QCOMPARE(f.preferences.store->getString(kPausedWorkKey).value_or(QString()),
                 QStringLiteral(R"({"execution_ids":[],"download_ids":[4,9]})"));
        // The install failed: the resume hook gives the work back.
        lease->release();
        waitTask(f.pause->resumeWorkPausedForUpdate());
        QCOMPARE(f.resumed, (QList<qint64>{4, 9}));
        QVERIFY(!f.preferences.store->getString(kPausedWorkKey));
    }

    void workThatCannotBePausedIsNeverAdmitted_data()
    {
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<int>("unpausable");
        // Each row leaves one reason for the refusal: the first has nothing unpausable but an
        // optional update, the second a mandatory update but one unpausable download.
        QTest::newRow("optional offer") << false << 0;
        QTest::newRow("one-shot download") << true << 1;
    }
    void workThatCannotBePausedIsNeverAdmitted()
    {
        QFETCH(bool, mandatory);
        QFETCH(int, unpausable);
        PauseFixture f;
        f.update->mandatory = mandatory;
        f.statuses = {{1, DownloadStatus::downloading}};
        // Only one entry is queued, so a second measurement would read idle. If the pause wrongly
        // went ahead, the install would be admitted and the checks below would fail.
        f.measurements = {downloads(1, unpausable)};
        QVERIFY(!waitTask(f.pause->admission()));
        // The refusal has to come before any pausing, so that the user's download is not
        // interrupted for an install that does not happen.
        QVERIFY(f.paused.isEmpty());
        QVERIFY(!f.gate.installLeaseHeld());
    }

    void workStillRunningAfterThePauseIsResumed()
    {
        PauseFixture f;
        f.statuses = {{1, DownloadStatus::downloading}};
        // The second reading still counts one download although the fake has paused it. The
        // attempt must then be undone in full: no lease, download 1 running again and no journal
        // left.
        f.measurements = {downloads(1), downloads(1)};
        QVERIFY(!waitTask(f.pause->admission()));
        QVERIFY(!f.gate.installLeaseHeld());
        QCOMPARE(f.resumed, QList<qint64>{1});
        QVERIFY(!f.preferences.store->getString(kPausedWorkKey));
    }

    void theNextStartResumesWhatIsOwed()
    {
        // Seeds the journal as an earlier run would have left it, so this fixture plays the next
        // start of the app.
        PauseFixture f({{kPausedWorkKey, text(R"({"execution_ids":[],"download_ids":[1,2,3,4]})")}});
        f.statuses = {{1, DownloadStatus::paused}, {2, DownloadStatus::queued}, {3, DownloadStatus::completed},
                      {4, DownloadStatus::paused}};
        f.refusedResumes = {4};
        waitTask(f.pause->resumeWorkPausedForUpdate());
        // Of the four owed ids, 1 (paused) and 2 (queued) are resumed. 3 is already completed, so
        // it is dropped without a resume, and the refused 4 is the only one written back.
        QCOMPARE(f.resumed, (QList<qint64>{1, 2}));
        QCOMPARE(f.preferences.store->getString(kPausedWorkKey).value_or(QString()),
                 QStringLiteral(R"({"execution_ids":[],"download_ids":[4]})"));
    }

    void executionsAreHeldForTheInstallAndResumedOrKeptOwed()
    {
        PauseFixture f;
        f.intents = {{QStringLiteral("b"), SourceExecutionControlIntent::run},
                     {QStringLiteral("a"), SourceExecutionControlIntent::run}};
        ActiveWorkActivity running;
        running.sourceExecutions = 2;
        f.measurements = {running, ActiveWorkActivity{}};
        AdmissionLease lease = waitTask(f.pause->admission());
        QVERIFY(lease);
        QCOMPARE(f.intentNames(), QStringList({"a pause", "b pause"}));
        QCOMPARE(f.preferences.store->getString(kPausedWorkKey).value_or(QString()),
                 QStringLiteral(R"({"execution_ids":["a","b"],"download_ids":[]})"));
        lease->release();
        // One cannot be set back to run: it stays owed, the other runs and the queue looks again.
        f.stuckExecutions = {QStringLiteral("b")};
        waitTask(f.pause->resumeWorkPausedForUpdate());
        QCOMPARE(f.intentNames(), QStringList({"a run", "b pause"}));
        // The queue is woken once for the whole resume, even though one of the two executions
        // failed.
        QCOMPARE(f.queueWakes, 1);
        QCOMPARE(f.preferences.store->getString(kPausedWorkKey).value_or(QString()),
                 QStringLiteral(R"({"execution_ids":["b"],"download_ids":[]})"));
        // With the failure gone, the second call finds "b" in the journal, sets it back to run and
        // removes the emptied journal.
        f.stuckExecutions.clear();
        waitTask(f.pause->resumeWorkPausedForUpdate());
        QCOMPARE(f.intentNames(), QStringList({"a run", "b run"}));
        QVERIFY(!f.preferences.store->getString(kPausedWorkKey));
    }

    void theReadyUpdateIsAnnouncedOnce()
    {
        PauseFixture f;
        f.ready->notificationShows = false;
        waitTask(f.pause->refreshUpdateReadySurfaces());
        // Not shown: not remembered, so the next refresh tries again.
        QVERIFY(!f.preferences.store->getString(fingerprintKey));
        f.ready->notificationShows = true;
        waitTask(f.pause->refreshUpdateReadySurfaces());
        QCOMPARE(f.preferences.store->getString(fingerprintKey).value_or(QString()),
                 QStringLiteral("korvel|3.0.0|abc|required"));
        waitTask(f.pause->refreshUpdateReadySurfaces());
        // Three refreshes have asked for two notifications: the one that was not shown, its retry,
        // and none for the third refresh, whose fingerprint was already stored.
        QCOMPARE(f.ready->steps.count(QStringLiteral("notify")), 2);
        // The checksum is part of the fingerprint, so the same version with another checksum
        // counts as a new update and is announced again.
        f.update->checksum = QStringLiteral("def");
        waitTask(f.pause->refreshUpdateReadySurfaces());
        QCOMPARE(f.ready->steps.count(QStringLiteral("notify")), 3);
        f.update->authority = false;
        waitTask(f.pause->refreshUpdateReadySurfaces());
        // Only the last two steps are compared, since the earlier refreshes have left steps of
        // their own in the list.
        QCOMPARE(f.ready->steps.mid(f.ready->steps.size() - 2), (QStringList{"tray 0 0", "dismiss"}));
    }

    void aTrayRestartWithBlockingWorkOnlyCorrectsTheEntry()
    {
        PauseFixture f;
        // Two blocking readings are queued for three calls. Once they are used up the queue reads
        // idle, and the two later calls together start just one install.
        f.measurements = {downloads(1, 1), downloads(1, 1)};
        waitTask(f.pause->restartAndUpdateFromExternalSurface());
        QCOMPARE(f.update->installs, 0);
        QCOMPARE(f.ready->steps.first(), QStringLiteral("tray 0 1"));
        waitTask(f.pause->restartAndUpdateFromExternalSurface());
        waitTask(f.pause->restartAndUpdateFromExternalSurface());
        QCOMPARE(f.update->installs, 1);
    }

    // A pause built without one of its ports refuses to exist,
    // naming what it misses, instead of skipping them later.
    void aMissingPortIsNamedAtConstruction_data()
    {
        QTest::addColumn<bool>("withUpdate");
        QTest::addColumn<bool>("withSurfaces");
        QTest::addColumn<QString>("named");
        QTest::newRow("self-update") << false << true << QStringLiteral("self-update");
        QTest::newRow("surfaces") << true << false << QStringLiteral("update-ready surfaces");
        // The work port is null in each row, so the first two rows also check that the other
        // missing port is named even though the work is missing too.
        QTest::newRow("work") << true << true << QStringLiteral("pausable work");
    }
    void aMissingPortIsNamedAtConstruction()
    {
        QFETCH(bool, withUpdate);
        QFETCH(bool, withSurfaces);
        QFETCH(QString, named);
        MemoryStore preferences = makeMemoryStore({});
        ProcessWorkAdmissionGate gate;
        const std::shared_ptr<SelfUpdatePort> update = withUpdate ? std::make_shared<FakeSelfUpdate>() : nullptr;
        const std::shared_ptr<UpdateReadySurfaces> surfaces =
            withSurfaces ? std::make_shared<FakeUpdateReadySurfaces>() : nullptr;
        try {
            // The measuring function is empty as well, so the constructor has to throw before
            // anything calls it.
            UpdateWorkPause pause(preferences.store, gate, QStringLiteral("korvel"), update, surfaces, nullptr, {});
            QFAIL("the pause was built without a port");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(named), error.what());
        }
    }
};

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included below it;
// otherwise its meta-object would be missing at link time.
KORVEL_TEST_CLASS(UpdateWorkPauseTest);
#include "tst_update_work_pause.moc"
