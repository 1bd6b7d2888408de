/*
 * Runs the shell against downloads stored in a database, with pausing, resuming and launching
 * reduced to status writes on their rows. The provider overrides put a queue store, a command port
 * and a launcher over the same repository, so that a change made by one is seen by the others.
 * Tests start the shell, wait for the downloads to finish their startup recovery, add rows, and
 * then check the stored statuses and the journal of paused work in the preferences.
 */
#include "fake_shell_ports.h"
#include "core/services/providers/application_service_providers.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/wiring/download_store_providers.h"
#include "features/download_runtime/data/download_store/repository_queue_store.h"
#include "features/shell/presentation/update_work_pause.h"
#include "features/shell/wiring/shell_container_ports.h"
#include "shell_container.h"
#include "shell_translations.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The preferences entry that lists the ids of work paused for an update. The tests read it as raw
// text, so a change of key or format shows up here.
const QString journalKey = QStringLiteral("app_update_install_paused_work_korvel_v1");

// The engine's side of pausing, resuming and starting, written straight into
// the stored rows: nothing runs here.
class StoredRowEngine final : public DownloadCommandPort, public DownloadLauncher {
public:
    explicit StoredRowEngine(std::shared_ptr<DownloadRepository> repository)
        : m_repository(std::move(repository)) {}

    QCoro::Task<Result<std::monostate>> pause(qint64 id) override { return write(id, DownloadStatus::paused); }
    // Resuming only puts the row back in the queue; it becomes downloading when launchQueued is
    // called for it.
    QCoro::Task<Result<std::monostate>> resume(qint64 id) override { return write(id, DownloadStatus::queued); }
    QCoro::Task<Result<QString>> launchQueued(DownloadEntity row) override
    {
        auto writing = write(row.id, DownloadStatus::downloading);
        const Result<std::monostate> written = co_await std::move(writing);
        // The two results carry different value types, so a failed write is wrapped again with its
        // exception kept.
        if (written.isFailure())
            co_return Result<QString>::failure(written.exceptionOrNull());
        co_return Result<QString>::success(QString());
    }
    // A retry takes the same path as a first launch; the kind of retry is ignored.
    QCoro::Task<Result<QString>> retry(DownloadEntity row, RetryLaunch) override { return launchQueued(row); }
    QCoro::Task<Result<std::monostate>> cancel(qint64 id) override { return write(id, DownloadStatus::cancelled); }
    QCoro::Task<Result<std::monostate>> deleteDownload(qint64, bool, bool) override { return unused(); }
    QCoro::Task<Result<std::monostate>> stopAndSave(qint64) override { return unused(); }
    QCoro::Task<Result<std::monostate>> stopStalledForRestart(qint64) override { return unused(); }
    // The bulk operations report that nothing was done and leave the rows untouched.
    QCoro::Task<Result<int>> deleteFailedDownloads(bool, QSet<qint64>) override { co_return Result<int>::success(0); }
    QCoro::Task<Result<int>> deleteCompletedDownloads(bool) override { co_return Result<int>::success(0); }
    QCoro::Task<DownloadBatchOutcome> moveFiles(QList<qint64>, QString) override { co_return DownloadBatchOutcome{}; }
    QCoro::Task<DownloadBatchOutcome> renameFiles(QList<qint64>, QString) override { co_return DownloadBatchOutcome{}; }
    void clearWatchProgress(qint64) override {}

private:
    QCoro::Task<Result<std::monostate>> write(qint64 id, DownloadStatus status)
    {
        auto writing = m_repository->updateDownloadStatus(id, status);
        co_return co_await std::move(writing);
    }
    // Answers with a failed result instead of success, so a test that strays into one of these
    // operations does not pass as if it had worked.
    static QCoro::Task<Result<std::monostate>> unused()
    {
        co_return Result<std::monostate>::failure(std::make_exception_ptr(std::runtime_error("not used here")));
    }
    std::shared_ptr<DownloadRepository> m_repository;
};

// A shell over the downloads as stored in a database file, with the
// application's own due work of the downloads.
struct StoredDownloadsShell : ShellContainer {
    std::unique_ptr<AppScaffoldState> shell;

    StoredDownloadsShell()
        : ShellContainer({}, {}, storedDownloadOverrides())
    {
    }
    // The shell was built on the base class's container, so it is taken down here while that
    // container still exists.
    ~StoredDownloadsShell() { shell.reset(); }

    // Static because the result is an argument to the base constructor, which runs before this
    // object's own members exist.
    static std::vector<ProviderOverride> storedDownloadOverrides()
    {
        // The command port and the launcher each get an engine of their own. That is harmless,
        // since an engine holds nothing but the shared repository. The overrides capture this
        // lambda by value because they are called after the function has returned.
        const auto engine = [](ProviderRef& ref) {
            return std::make_shared<StoredRowEngine>(ref.watchShared(downloadRepositoryProvider));
        };
        return {
            downloadQueueStoreProvider.overrideWith([](ProviderRef& ref) -> std::shared_ptr<DownloadQueueStore> {
                return std::make_shared<RepositoryQueueStore>(ref.watchShared(downloadRepositoryProvider));
            }),
            downloadCommandPortProvider.overrideWith(
                [engine](ProviderRef& ref) -> std::shared_ptr<DownloadCommandPort> { return engine(ref); }),
            downloadLauncherProvider.overrideWith(
                [engine](ProviderRef& ref) -> std::shared_ptr<DownloadLauncher> { return engine(ref); }),
        };
    }

    void start()
    {
        auto update = std::make_shared<FakeSelfUpdate>();
        // Every test here runs with a mandatory update, including the one about scheduling.
        update->authority = true;
        update->mandatory = true;
        ShellPorts ports = testShellPorts(*container, update);
        // Replaces the download work of the test ports with the one built from this container, so
        // the shell acts on the stored rows. It has to happen before the ports are moved into the
        // shell.
        ports.downloadWork = downloadWorkFromContainer(*container);
        shell = makeTestShell(*container, std::move(ports));
        shell->start();
    }
    // A running row, added once the downloads have settled what an earlier
    // run left active, so that it stays running until paused.
    qint64 addRunning(const QString& method = QStringLiteral("ytdlp"))
    {
        return addRow(QStringLiteral("downloading"), method, {});
    }
    // A pending row that starts at `at`.
    qint64 addScheduled(const QDateTime& at) { return addRow(QStringLiteral("pending"), QStringLiteral("ytdlp"), at); }
    qint64 addRow(const QString& status, const QString& method, const SqlValue& scheduledAt)
    {
        // The table and the kind of change are passed along with the SQL. The tests then wait on
        // listed() until the new row has reached the notifier.
        executions.write(QStringLiteral("downloads"),
                         QStringLiteral("INSERT INTO downloads (url, filename, save_path, status, download_method,"
                                        " scheduled_at) VALUES ('https://example.com/v', 'v.mp4', '/media', ?, ?, ?)"),
                         {status, method, scheduledAt}, TableChange::insert);
        // The highest id is the row just added, provided that ids rise and nothing else inserts
        // between the two statements.
        return executions.scalar(QStringLiteral("SELECT MAX(id) FROM downloads")).toInt();
    }
    QString status(qint64 id)
    {
        return executions.scalar(QStringLiteral("SELECT status FROM downloads WHERE id = ?"), {id}).toText();
    }
    // Counts what the notifier holds, not what the table holds, so waiting on it shows that the
    // notifier has caught up with an insert.
    int listed() { return int(container->read(downloadsNotifierProvider).state().downloads.size()); }
};

} // namespace

class ShellDownloadBindingsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Installed once for the whole class and taken out again at the end, so later test classes do
    // not inherit it.
    void initTestCase() { installTranslations(); }
    void cleanupTestCase() { AppLocalizations::install(nullptr); }

    // A mandatory install pauses the running downloads as stored and records
    // them; after a failed install the resume reads each row again: paused
    // ones run again, one that finished or went meanwhile is no longer owed.
    void aFailedInstallResumesThePausedDownloads_data()
    {
        // An empty text means that nothing happens to the second row between the pause and the
        // resume.
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("stillRequired");
        QTest::newRow("both still paused") << QString() << false;
        QTest::newRow("one completed meanwhile") << "completed" << false;
        QTest::newRow("one removed meanwhile") << "removed" << false;
        // The update stays required: only the downloads it paused may run again.
        QTest::newRow("the update still required") << QString() << true;
    }
    void aFailedInstallResumesThePausedDownloads()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, stillRequired);
        StoredDownloadsShell f;
        // A finished row that the pause must leave alone. It accounts for the third listed
        // download below and must not appear in the journal.
        f.executions.addDownload(QStringLiteral("completed"));
        f.start();
        // Rows added before this point would be taken for leftovers of an earlier run and settled
        // by the recovery.
        QTRY_VERIFY(f.container->read(downloadsNotifierProvider).startupRecovered());
        const qint64 first = f.addRunning();
        const qint64 second = f.addRunning();
        QTRY_COMPARE(f.listed(), 3);

        // By the time the lease is handed out, both rows must already be paused and the journal
        // written, so these checks do not poll.
        AdmissionLease lease = waitTask(f.shell->updateInstallAdmission());
        QVERIFY(lease);
        QCOMPARE(f.status(first), QStringLiteral("paused"));
        QCOMPARE(f.status(second), QStringLiteral("paused"));
        // The text is compared exactly, so the order of the ids counts. Rows 2 and 3, for
        // instance, give {"execution_ids":[],"download_ids":[2,3]}.
        QCOMPARE(f.preferences.store->getString(journalKey).value_or(QString()),
                 QStringLiteral(R"({"execution_ids":[],"download_ids":[%1,%2]})").arg(first).arg(second));

        // The row changes after the journal has named it, so the resume meets an entry that no
        // longer matches the store.
        if (meanwhile == QLatin1String("completed"))
            f.executions.sql(QStringLiteral("UPDATE downloads SET status = 'completed' WHERE id = ?"), {second});
        else if (meanwhile == QLatin1String("removed"))
            f.executions.sql(QStringLiteral("DELETE FROM downloads WHERE id = ?"), {second});
        // The install failed: the notifier gives the lease back and asks for the resume.
        lease->release();
        // Set after the lease is given back and before the resume, so that in the last case the
        // resume has to work while the gate still reports a required update.
        f.container->read(processWorkAdmissionGateProvider).setUpdateRequired(stillRequired);
        waitTask(f.shell->updateWorkPause()->resumeWorkPausedForUpdate());
        // The journal is dropped in all four cases, even when one of its rows was completed or
        // deleted.
        QVERIFY(!f.preferences.store->getString(journalKey));
        // Polled, and checked only for having left paused: a resumed row is first queued and may
        // already be downloading when it is read.
        QTRY_VERIFY(f.status(first) != QStringLiteral("paused"));
        // A removed row has no status left to compare, so that case checks only the first download
        // and the journal.
        if (meanwhile.isEmpty())
            QTRY_VERIFY(f.status(second) != QStringLiteral("paused"));
        else if (meanwhile == QLatin1String("completed"))
            QCOMPARE(f.status(second), QStringLiteral("completed"));
    }

    // The due-work tick sleeps until the earliest scheduled download and
    // starts it then, not before.
    void aScheduledDownloadStartsWhenItsTimeComes()
    {
        StoredDownloadsShell f;
        f.start();
        QTRY_VERIFY(f.container->read(downloadsNotifierProvider).startupRecovered());
        // Due 120 seconds after the fixture's present time; the steps of 119 and 1 seconds below
        // land just before that moment and exactly on it.
        const qint64 id = f.addScheduled(f.executions.now().addSecs(120));
        QTRY_COMPARE(f.listed(), 1);
        // Lets the due-work tick take in the new row and go to sleep before the time moves.
        // Otherwise the advance could pass before any timer was set.
        QVERIFY(f.settleDueWork(*f.shell));
        f.timers->advance(std::chrono::seconds(119));
        QVERIFY(f.settleDueWork(*f.shell));
        // One second early the row must still be pending, which rules out a start on any earlier
        // wake-up.
        QCOMPARE(f.status(id), QStringLiteral("pending"));
        f.timers->advance(std::chrono::seconds(1));
        QVERIFY(f.driveDueWorkUntil([&f, id] { return f.status(id) == QStringLiteral("downloading"); }));
    }

    // A one-shot browser post cannot be paused, so it blocks the install.
    void anUnpausableDownloadRefusesTheInstall()
    {
        StoredDownloadsShell f;
        f.start();
        QTRY_VERIFY(f.container->read(downloadsNotifierProvider).startupRecovered());
        const qint64 post = f.addRunning(QStringLiteral("ytdlp_post_once"));
        QTRY_COMPARE(f.listed(), 1);
        // An empty lease is the refusal. It must leave no trace: the row keeps running and no
        // journal is written, so there is nothing to resume later.
        QVERIFY(!waitTask(f.shell->updateInstallAdmission()));
        QCOMPARE(f.status(post), QStringLiteral("downloading"));
        QVERIFY(!f.preferences.store->getString(journalKey));
    }
};

KORVEL_TEST_CLASS(ShellDownloadBindingsTest);
#include "tst_shell_download_bindings.moc"
