/*
 * Tests the path an acceptance takes through the command service: a lease from the admission gate,
 * a destination preflight, a stored session, then a wake for the execution. CommandBench joins the
 * service to database tables and records its callbacks, so a test can tell a refusal before
 * storage from a failure after it. ProbeBench runs the preflight service on its own and keeps the
 * folders it probed, in order. Benches are local to a test or data row, so their records never
 * carry over.
 */
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/files/file_utils.h"
#include "execution_tables.h"
#include "features/source_execution/data/source_execution_command_service.h"
#include "features/source_execution/data/source_execution_repository.h"
#include "features/source_execution/domain/source_execution_destination_preflight_exception.h"
#include "features/source_execution/domain/source_execution_destination_preflight_service.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// All ids come from `n`: "1" gives execution e1, submission s1 and media v1, so calling twice with
// the same `n` yields the same acceptance and stands for a replay. The batch id is the same
// whatever `n` is. Without a collection the acceptance asks for no library folder.
SourceExecutionAcceptance oneVideo(const QString& n, std::optional<QString> collection = {},
                                   std::optional<QString> destination = QStringLiteral("/media"))
{
    SourceExecutionAcceptance a;
    a.executionId = QStringLiteral("e") + n;
    a.submissionId = QStringLiteral("s") + n;
    a.batchSubmissionId = QStringLiteral("batch");
    a.sourceKind = SourceKind::singleMedia;
    a.sourcePlatform = VideoPlatform::youtube;
    a.sourceUrl = QStringLiteral("https://www.youtube.com/watch?v=v") + n;
    a.title = QStringLiteral("Video ") + n;
    a.defaultPresetJson = QStringLiteral("{}");
    a.organization.destinationPath = std::move(destination);
    a.organization.requestedCollectionName = std::move(collection);
    SourceExecutionAcceptedItem item;
    item.platform = VideoPlatform::youtube;
    item.canonicalMediaId = QStringLiteral("v") + n;
    item.url = a.sourceUrl;
    a.items = {item};
    return a;
}

// A command service over a real database with recording callbacks.
struct CommandBench {
    ExecutionTables tables;
    std::shared_ptr<ProcessWorkAdmissionGate> gate = std::make_shared<ProcessWorkAdmissionGate>();
    QStringList woken;
    QStringList dispatchFailures;
    // An execution id whose wake throws. Left empty it matches nothing, since the ids made by
    // oneVideo start with "e".
    QString failingWake;
    int preflights = 0;
    // Stays -1 until a preflight runs, so a preflight that never ran differs from one that ran
    // with no lease held. A later preflight overwrites it.
    int leasesDuringPreflight = -1;
    bool refuseDestination = false;

    // The callbacks capture `this`, so the bench must outlive the service it returns and must not
    // be moved meanwhile.
    SourceExecutionCommandService service()
    {
        SourceExecutionCommandService::Deps deps;
        deps.repository = std::make_shared<SourceExecutionRepository>(tables.db);
        deps.onCommitted = [this](QString id) {
            // Throws before the id is recorded, so a failed wake never shows up in `woken`.
            if (id == failingWake)
                throw std::runtime_error("runner gone");
            woken << id;
        };
        deps.destinationPreflight = [this](QList<SourceExecutionAcceptance>) -> QCoro::Task<> {
            // Both records are taken before the possible refusal, so a refused preflight still
            // counts as one that ran.
            ++preflights;
            leasesDuringPreflight = gate->workLeaseCount();
            if (refuseDestination)
                throw SourceExecutionDestinationPreflightException(QStringLiteral("destination_not_writable"));
            co_return;
        };
        deps.onDispatchError = [this](QString id, std::exception_ptr error) {
            if (error)
                dispatchFailures << id;
        };
        deps.gate = gate;
        return SourceExecutionCommandService(std::move(deps));
    }
    qint64 sessions() { return tables.scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_sessions")).toInt(); }
};

// Runs a preflight over a probe that answers from `writable` and records what it was asked.
struct ProbeBench {
    QStringList probed;
    QStringList writable;

    // Turns the outcome into text the data rows can compare: the refusal's what(), or an empty
    // string when the acceptances pass. Other exception types are not caught here and fail the
    // test.
    QString codeOf(const QList<SourceExecutionAcceptance>& acceptances)
    {
        // The probe is a coroutine that reads `this` through its closure, so `preflight` has to
        // stay alive until waitTask returns.
        const SourceExecutionDestinationPreflightService preflight([this](QString folder) -> QCoro::Task<bool> {
            probed << folder;
            co_return writable.contains(folder);
        });
        try {
            waitTask(preflight.validate(acceptances));
        } catch (const SourceExecutionDestinationPreflightException& refusal) {
            return QString::fromUtf8(refusal.what());
        }
        return QString();
    }
};

} // namespace

class SourceExecutionCommandServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The second accept repeats e1 and reports true for a replay. It adds no session, yet wakes
    // the execution again, so `woken` holds e1 twice.
    void acceptStoresUnderALeaseAndWakesEvenAReplay()
    {
        CommandBench bench;
        const SourceExecutionCommandService service = bench.service();
        QCOMPARE(waitTask(service.accept(oneVideo(QStringLiteral("1")))),
                 (SourceExecutionAcceptanceResult{QStringLiteral("e1"), false}));
        QCOMPARE(waitTask(service.accept(oneVideo(QStringLiteral("1")))),
                 (SourceExecutionAcceptanceResult{QStringLiteral("e1"), true}));
        QCOMPARE(bench.woken, (QStringList{QStringLiteral("e1"), QStringLiteral("e1")}));
        // One lease is held while the preflight runs and none is left once accept has returned;
        // the next line would catch a lease that was kept.
        QCOMPARE(bench.leasesDuringPreflight, 1);
        QCOMPARE(bench.gate->workLeaseCount(), 0);
        QCOMPARE(bench.sessions(), 1);
    }

    // The number is how many preflights each refusal lets through. A closed gate and an empty plan
    // stop the call before the preflight (0), while a refused destination is the preflight's own
    // answer (1).
    void refusalsStoreAndWakeNothing_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("preflights");
        QTest::newRow("gate closed") << QStringLiteral("gate") << 0;
        QTest::newRow("destination refused") << QStringLiteral("destination") << 1;
        QTest::newRow("empty batch plan") << QStringLiteral("plan") << 0;
    }
    void refusalsStoreAndWakeNothing()
    {
        QFETCH(QString, refusal);
        QFETCH(int, preflights);
        CommandBench bench;
        // Declared outside the `if` so that the install lease lasts through the accept call below.
        // In a narrower scope it would be gone before the service asked for admission.
        AdmissionLease install;
        if (refusal == QLatin1String("gate"))
            install = bench.gate->tryAcquireInstall();
        bench.refuseDestination = refusal == QLatin1String("destination");
        const SourceExecutionCommandService service = bench.service();
        std::exception_ptr failure;
        if (refusal == QLatin1String("plan")) {
            // The plan row goes through acceptBatch because a plan with no acceptances can't be
            // expressed through accept. The refusal is identified by its code, not only by its
            // type.
            failure = failureOf(service.acceptBatch(BatchAcceptancePlan{}));
            try {
                std::rethrow_exception(failure);
            } catch (const SourceExecutionAcceptanceDraftException& draft) {
                QCOMPARE(draft.code(), QStringLiteral("batch_plan_has_no_accepted_execution"));
            } catch (...) {
                QFAIL("not a draft refusal");
            }
        } else {
            failure = failureOf(service.accept(oneVideo(QStringLiteral("1"))));
        }
        QVERIFY(failure);
        // Only the gate row checks the exception type here. For a refused destination it is enough
        // that the call failed, together with the counts below.
        if (refusal == QLatin1String("gate")) {
            try {
                std::rethrow_exception(failure);
            } catch (const ProcessWorkAdmissionClosed&) {
            } catch (...) {
                QFAIL("not a closed gate");
            }
        }
        QCOMPARE(bench.preflights, preflights);
        QCOMPARE(bench.sessions(), 0);
        QVERIFY(bench.woken.isEmpty());
    }

    // Wakes come after the commit, so e2's failing wake can't undo anything: all three sessions
    // are stored, all three results come back, and e3 is still woken after e2. The error goes to
    // onDispatchError instead of the caller. The whole batch shares a single preflight.
    void aFailingWakeLeavesTheRestOfTheBatchDispatched()
    {
        CommandBench bench;
        bench.failingWake = QStringLiteral("e2");
        const SourceExecutionCommandService service = bench.service();
        BatchAcceptancePlan plan;
        plan.acceptances = {oneVideo(QStringLiteral("1")), oneVideo(QStringLiteral("2")), oneVideo(QStringLiteral("3"))};
        const QList<SourceExecutionAcceptanceResult> results = waitTask(service.acceptBatch(plan));
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(2).executionId, QStringLiteral("e3"));
        QCOMPARE(bench.woken, (QStringList{QStringLiteral("e1"), QStringLiteral("e3")}));
        QCOMPARE(bench.dispatchFailures, QStringList{QStringLiteral("e2")});
        QCOMPARE(bench.preflights, 1);
        QCOMPARE(bench.sessions(), 3);
    }

    void preflight_data()
    {
        QTest::addColumn<QList<SourceExecutionAcceptance>>("acceptances");
        QTest::addColumn<QStringList>("writable");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("probed");
        const std::optional<QString> folder = QStringLiteral("Talks");
        // The second destination is " /lib ", which is trimmed before comparison, so both
        // acceptances name the same folder and the probe sees "/lib" once.
        QTest::newRow("one destination probed once")
            << QList{oneVideo(QStringLiteral("1"), folder, QStringLiteral("/lib")),
                     oneVideo(QStringLiteral("2"), folder, QStringLiteral(" /lib "))}
            << QStringList{QStringLiteral("/lib")} << QString() << QStringList{QStringLiteral("/lib")};
        // A collection of blanks counts as none, just like an absent one. Without a collection
        // even a missing destination is accepted and nothing is probed.
        QTest::newRow("no library folder, no check")
            << QList{oneVideo(QStringLiteral("1"), QStringLiteral("  "), QString()),
                     oneVideo(QStringLiteral("2"), std::nullopt, std::nullopt)}
            << QStringList{} << QString() << QStringList{};
        // "/locked" comes first and isn't writable, yet the refusal is for the blank destination
        // and the probed list is empty. Blank destinations are therefore looked for across all
        // acceptances before the first probe.
        QTest::newRow("a blank destination is refused before any probe")
            << QList{oneVideo(QStringLiteral("1"), folder, QStringLiteral("/locked")),
                     oneVideo(QStringLiteral("2"), folder, QStringLiteral("   "))}
            << QStringList{} << QStringLiteral("source_execution_destination:missing_destination") << QStringList{};
        // "/a" passes and "/locked" fails, so "/b" is never asked about although it is writable.
        // Probing follows the order of the acceptances.
        QTest::newRow("the first unwritable destination ends the check")
            << QList{oneVideo(QStringLiteral("1"), folder, QStringLiteral("/a")),
                     oneVideo(QStringLiteral("2"), folder, QStringLiteral("/locked")),
                     oneVideo(QStringLiteral("3"), folder, QStringLiteral("/b"))}
            << QStringList{QStringLiteral("/a"), QStringLiteral("/b")}
            << QStringLiteral("source_execution_destination:destination_not_writable")
            << QStringList{QStringLiteral("/a"), QStringLiteral("/locked")};
    }
    void preflight()
    {
        QFETCH(QList<SourceExecutionAcceptance>, acceptances);
        QFETCH(QStringList, writable);
        QFETCH(QString, refusal);
        QFETCH(QStringList, probed);
        ProbeBench bench;
        bench.writable = writable;
        QCOMPARE(bench.codeOf(acceptances), refusal);
        QCOMPARE(bench.probed, probed);
    }

    // The probe the home screen uses refuses a save folder that is a file.
    void aFileIsNoDestination()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("not-a-folder"));
        QFile touch(file);
        // Opening for writing is what creates the file on disk; nothing needs to be written to it.
        QVERIFY(touch.open(QIODevice::WriteOnly));
        touch.close();
        const SourceExecutionDestinationPreflightService preflight(
            [](QString folder) { return FileUtils::canWriteToDirectory(std::move(folder)); });
        // The directory itself passes with the same collection, so the refusal below can only come
        // from the path being a file. The collection "F" is needed, as without one no destination
        // is checked.
        QVERIFY(!failureOf(preflight.validate({oneVideo(QStringLiteral("1"), QStringLiteral("F"), dir.path())})));
        const std::exception_ptr refused =
            failureOf(preflight.validate({oneVideo(QStringLiteral("1"), QStringLiteral("F"), file)}));
        QVERIFY(refused);
        try {
            std::rethrow_exception(refused);
        } catch (const SourceExecutionDestinationPreflightException& refusal) {
            // code() is the bare reason, whereas what(), compared in the preflight rows, carries
            // the "source_execution_destination:" prefix.
            QCOMPARE(refusal.code(), QStringLiteral("destination_not_writable"));
        }
    }
};

// The .moc include has to stay below the class, because a Q_OBJECT class defined in a .cpp file
// gets its meta-object code from there.
KORVEL_TEST_CLASS(SourceExecutionCommandServiceTest);
#include "tst_source_execution_command_service.moc"
