/*
 * Exercises accepting source executions through the command service, and the destination check
 * that goes with it, over a real database and a real admission gate. CommandBench joins these with
 * a recording preflight, so a test can read how often the check ran, whether a lease was held at
 * that moment and how many session rows came out. ProbeBench runs the real preflight service over
 * scripted probe answers instead, and turns a refusal into its text. Tasks are driven to their end
 * with waitTask, or with failureOf where the exception itself is the result.
 */
#include "core/services/work_admission/process_work_admission_gate.h"
#include "core/utils/files/file_utils.h"
#include "execution_tables.h"
#include "features/executions/data/source_execution_command_service.h"
#include "features/executions/data/source_store/source_execution_repository.h"
#include "features/source_execution/domain/source_execution_destination_preflight_exception.h"
#include "features/executions/data/source_execution_destination_preflight_service.h"
#include "features/download_submission/domain/start_input_check.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QFile>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The suffix keeps executions apart: "1" gives execution e1, submission s1 and media v1. The batch
// id is the same for every call, so several results can go into one batch plan.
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

// A command service over a real database with a recording preflight.
struct CommandBench {
    // Counts the preflights and the work leases held during one; refuses
    // while `refuseDestination` is set.
    struct BenchPreflight final : SourceExecutionDestinationPreflight {
        // A plain reference, so the bench has to outlive every service built from it. It also lets
        // the const validate below update the bench's counters.
        CommandBench& bench;
        explicit BenchPreflight(CommandBench& owner) : bench(owner) {}
        QCoro::Task<> validate(QList<SourceExecutionAcceptance>) const override
        {
            // Counted before the refusal is decided, so a refused check counts as well; the
            // "destination refused" row relies on that.
            ++bench.preflights;
            bench.leasesDuringPreflight = bench.gate->workLeaseCount();
            if (bench.refuseDestination)
                throw SourceExecutionDestinationPreflightException(QStringLiteral("destination_not_writable"));
            // Makes the function a coroutine, so the exception above is kept in the task and
            // surfaces where the task is awaited.
            co_return;
        }
    };

    ExecutionTables tables;
    // Shared with the service, so a test can close the gate or count its leases from outside.
    std::shared_ptr<ProcessWorkAdmissionGate> gate = std::make_shared<ProcessWorkAdmissionGate>();
    int preflights = 0;
    // Starts below any real count, so a check that never ran cannot be mistaken for one that ran
    // without a lease.
    int leasesDuringPreflight = -1;
    bool refuseDestination = false;

    SourceExecutionCommandService service()
    {
        return SourceExecutionCommandService(std::make_shared<SourceExecutionRepository>(tables.db),
                                             std::make_shared<const BenchPreflight>(*this), gate);
    }
    qint64 sessions() { return tables.scalar(QStringLiteral("SELECT COUNT(*) FROM playlist_execution_sessions")).toInt(); }
};

// Runs a preflight over probes that answer from `writable` and `files` and
// records what the write probe was asked.
struct ProbeBench {
    // Keeps the order and any repeats, so a test can prove both that a folder was asked once and
    // that a later one was never asked.
    QStringList probed;
    // Matched as exact text: a folder passed on with its surrounding blanks would not be found
    // here.
    QStringList writable;
    QStringList files;

    // An empty result means the check passed. Any other exception type is let through and fails
    // the test instead of being read as a refusal.
    QString codeOf(const QList<SourceExecutionAcceptance>& acceptances)
    {
        const SourceExecutionDestinationPreflightService preflight(
            [this](QString folder) -> QCoro::Task<bool> {
                probed << folder;
                co_return writable.contains(folder);
            },
            [this](QString path) -> QCoro::Task<bool> { co_return files.contains(path); });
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
    void acceptStoresUnderALeaseAndAReplayAnswersTheStoredExecution()
    {
        CommandBench bench;
        const SourceExecutionCommandService service = bench.service();
        QCOMPARE(waitTask(service.accept(oneVideo(QStringLiteral("1")))),
                 (SourceExecutionAcceptanceResult{QStringLiteral("e1"), false}));
        QCOMPARE(waitTask(service.accept(oneVideo(QStringLiteral("1")))),
                 (SourceExecutionAcceptanceResult{QStringLiteral("e1"), true}));
        // The latest check saw one lease, so the lease is taken before the destination is looked
        // at. The gate's count of 0 below shows that it is given back afterwards.
        QCOMPARE(bench.leasesDuringPreflight, 1);
        QCOMPARE(bench.gate->workLeaseCount(), 0);
        QCOMPARE(bench.sessions(), 1);
    }

    // The preflights column tells how far each refusal gets: a closed gate and an empty plan stop
    // before the destination check, a bad destination stops in it.
    void refusalsStoreNothing_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("preflights");
        QTest::newRow("gate closed") << QStringLiteral("gate") << 0;
        QTest::newRow("destination refused") << QStringLiteral("destination") << 1;
        QTest::newRow("empty batch plan") << QStringLiteral("plan") << 0;
    }
    void refusalsStoreNothing()
    {
        QFETCH(QString, refusal);
        QFETCH(int, preflights);
        CommandBench bench;
        // Declared outside the branch so that an install lease lasts through the accept call;
        // inside it, the lease would end before the service is asked.
        AdmissionLease install;
        if (refusal == QLatin1String("gate"))
            install = bench.gate->tryAcquireInstall();
        bench.refuseDestination = refusal == QLatin1String("destination");
        const SourceExecutionCommandService service = bench.service();
        std::exception_ptr failure;
        if (refusal == QLatin1String("plan")) {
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
        // The destination row asks only for some failure here; its single preflight is what tells
        // it from the gate row.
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
    }

    // The whole plan goes to the preflight in one call, so three acceptances give one check, not
    // three, and the results come back as e1, e2, e3.
    void aBatchIsCheckedOnceAndStoredInPlanOrder()
    {
        CommandBench bench;
        const SourceExecutionCommandService service = bench.service();
        BatchAcceptancePlan plan;
        plan.acceptances = {oneVideo(QStringLiteral("1")), oneVideo(QStringLiteral("2")), oneVideo(QStringLiteral("3"))};
        const QList<SourceExecutionAcceptanceResult> results = waitTask(service.acceptBatch(plan));
        QCOMPARE(results, (QList<SourceExecutionAcceptanceResult>{{QStringLiteral("e1"), false},
                                                                   {QStringLiteral("e2"), false},
                                                                   {QStringLiteral("e3"), false}}));
        QCOMPARE(bench.preflights, 1);
        QCOMPARE(bench.sessions(), 3);
    }

    void preflight_data()
    {
        // The first three columns set the scene and the last two are expected. Only write probes
        // are recorded in "probed"; file probes leave no trace there.
        QTest::addColumn<QList<SourceExecutionAcceptance>>("acceptances");
        QTest::addColumn<QStringList>("writable");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("probed");
        const std::optional<QString> folder = QStringLiteral("Talks");
        // " /lib " is trimmed to "/lib" before duplicates are dropped, so two executions lead to
        // one probe.
        QTest::newRow("one destination probed once")
            << QList{oneVideo(QStringLiteral("1"), folder, QStringLiteral("/lib")),
                     oneVideo(QStringLiteral("2"), folder, QStringLiteral(" /lib "))}
            << QStringList{QStringLiteral("/lib")} << QStringList{} << QString() << QStringList{QStringLiteral("/lib")};
        // A collection name of blanks counts as no name, and without one a missing destination is
        // allowed.
        QTest::newRow("no library folder, no check")
            << QList{oneVideo(QStringLiteral("1"), QStringLiteral("  "), QString()),
                     oneVideo(QStringLiteral("2"), std::nullopt, std::nullopt)}
            << QStringList{} << QStringList{} << QString() << QStringList{};
        // The first path is a file and not writable, yet the blank second one decides the refusal:
        // missing destinations are looked for across the whole list before the probes have a say.
        QTest::newRow("a blank destination is refused before any probe")
            << QList{oneVideo(QStringLiteral("1"), folder, QStringLiteral("/locked")),
                     oneVideo(QStringLiteral("2"), folder, QStringLiteral("   "))}
            << QStringList{} << QStringList{QStringLiteral("/locked")}
            << QStringLiteral("source_execution_destination:missing_destination") << QStringList{};
        // /a passes and /locked fails, so /b is never asked although it would pass.
        QTest::newRow("the first unwritable destination ends the check")
            << QList{oneVideo(QStringLiteral("1"), folder, QStringLiteral("/a")),
                     oneVideo(QStringLiteral("2"), folder, QStringLiteral("/locked")),
                     oneVideo(QStringLiteral("3"), folder, QStringLiteral("/b"))}
            << QStringList{QStringLiteral("/a"), QStringLiteral("/b")} << QStringList{}
            << QStringLiteral("source_execution_destination:destination_not_writable")
            << QStringList{QStringLiteral("/a"), QStringLiteral("/locked")};
        // The file check covers the whole list first: the second entry is refused while the
        // writable /lib is still unprobed.
        QTest::newRow("a file is refused before any write probe, library folder or not")
            << QList{oneVideo(QStringLiteral("1"), folder, QStringLiteral("/lib")),
                     oneVideo(QStringLiteral("2"), std::nullopt, QStringLiteral(" /file "))}
            << QStringList{QStringLiteral("/lib")} << QStringList{QStringLiteral("/file")}
            << QStringLiteral("source_execution_destination:destination_not_a_folder") << QStringList{};
    }
    void preflight()
    {
        QFETCH(QList<SourceExecutionAcceptance>, acceptances);
        QFETCH(QStringList, writable);
        QFETCH(QStringList, files);
        QFETCH(QString, refusal);
        QFETCH(QStringList, probed);
        ProbeBench bench;
        bench.writable = writable;
        bench.files = files;
        // Has to run before the next comparison, since this call fills the probed list.
        QCOMPARE(bench.codeOf(acceptances), refusal);
        QCOMPARE(bench.probed, probed);
    }

    // The probes the app uses refuse a save folder that is a file, whether
    // the execution makes a library folder in it or not.
    void aFileIsNoDestination_data()
    {
        QTest::addColumn<bool>("makesLibraryFolder");
        QTest::newRow("library folder") << true;
        QTest::newRow("no library folder") << false;
    }
    void aFileIsNoDestination()
    {
        QFETCH(bool, makesLibraryFolder);
        const std::optional<QString> collection =
            makesLibraryFolder ? std::optional<QString>(QStringLiteral("F")) : std::nullopt;
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("not-a-folder"));
        // Opening for writing creates the file, so the path exists and is not a folder.
        QFile touch(file);
        QVERIFY(touch.open(QIODevice::WriteOnly));
        touch.close();
        const SourceExecutionDestinationPreflightService preflight(
            [](QString folder) { return FileUtils::canWriteToDirectory(std::move(folder)); }, &saveFolderIsAFile);
        // The parent folder passes with the same probes, so the refusal below comes from the path
        // being a file and not from the place it lies in.
        QVERIFY(!failureOf(preflight.validate({oneVideo(QStringLiteral("1"), collection, dir.path())})));
        const std::exception_ptr refused =
            failureOf(preflight.validate({oneVideo(QStringLiteral("1"), collection, file)}));
        QVERIFY(refused);
        try {
            std::rethrow_exception(refused);
        } catch (const SourceExecutionDestinationPreflightException& refusal) {
            // code() is the bare code, whereas the what() text that ProbeBench returns carries the
            // "source_execution_destination:" prefix.
            QCOMPARE(refusal.code(), QStringLiteral("destination_not_a_folder"));
        }
    }
};

// The class has Q_OBJECT and lives in a .cpp file, so its moc output is included here, after the
// definition it needs.
KORVEL_TEST_CLASS(SourceExecutionCommandServiceTest);
#include "tst_source_execution_command_service.moc"
