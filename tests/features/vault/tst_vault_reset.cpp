#include "core/utils/files/file_system_exception.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/data/vault_inbox_moves.h"
#include "features/vault/data/vault_move_service.h"
#include "features/vault/data/vault_queries.h"
#include "features/vault/data/vault_reconciliation_service.h"
#include "features/vault/data/vault_repository.h"
#include "features/vault/data/vault_reset_coordinator.h"
#include "features/vault/data/vault_startup_maintenance.h"
#include "features/vault/presentation/vault_notifier.h"
#include "support/database_job.h"
#include "support/manual_clock.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "vault_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTest>

using namespace korvel;
using namespace korvel::vault;
using namespace korvel::test;

// Lets addColumn and QFETCH carry an exception_ptr as a test table value. The macro specialises a
// Qt template, so it has to stand at global scope, outside the anonymous namespace below.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Written to browser_intent_id by vaultedRow() and expected back in forgottenIntents.
const QString kResetIntent = QStringLiteral("intent_0123456789abcdef01234567");
// Names the inbox folder that fill() puts clip.mp4 into and that inboxRow() uses as save path, so
// row and file belong together.
const QString kResetReservation = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// Records what the reset asked of the downloads and answers as told.
class RecordingResetCleanup final : public VaultResetCleanup {
public:
    // Ids in the order of the calls, noted even when the answer is a refusal; the tests compare
    // the whole list, so an extra or repeated call fails them too.
    QList<qint64> stopped;
    QList<qint64> forgottenRequests;
    QStringList forgottenIntents;
    // Ids for which stopDownload answers false. The recorder never touches the row itself, so its
    // status in the database stays as the test set it.
    QSet<qint64> unstoppable;
    // Makes both forget calls answer false, though they still record what they were asked.
    bool secretsRefused = false;

    // Runs after the id is noted and before the answer is given, which lets a test change the row
    // in the middle of a stop. Empty unless a test sets it.
    std::function<void()> onStop;

    QCoro::Task<bool> stopDownload(qint64 downloadId) override {
        stopped << downloadId;
        if (onStop)
            onStop();
        co_return !unstoppable.contains(downloadId);
    }
    QCoro::Task<bool> forgetDirectRequest(qint64 downloadId) override {
        forgottenRequests << downloadId;
        co_return !secretsRefused;
    }
    QCoro::Task<bool> forgetSessionCookies(QString intentId) override {
        forgottenIntents << intentId;
        co_return !secretsRefused;
    }
};

// The members are initialised in the order they stand here, and later ones are built from earlier
// ones: makeMoves() reads the repository and capacity, makeCoordinator() reads nearly everything
// above it. Moving a member up would hand an unconstructed pointer to its user. They are destroyed
// in reverse, so the services let go of the database before the VaultFixture destructor waits for
// that.
struct ResetFixture {
    VaultFixture vault;
    // Parent of the downloads' temp folders, given to both the reconciliation and the coordinator.
    // A row's own folder in it is named after the row's id, and only such a folder may be deleted
    // with the row.
    QString workspaces = vault.path(QStringLiteral("tmp/korvel_downloads"));
    std::shared_ptr<MemoryDeviceSecrets> secrets = std::make_shared<MemoryDeviceSecrets>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<VaultKeyService> keys = std::make_shared<VaultKeyService>(vault.paths, secrets, clock, kFastVaultKdf);
    std::shared_ptr<VaultCapacityRepository> capacity = std::make_shared<VaultCapacityRepository>(vault.db);
    std::shared_ptr<VaultRepository> repository = std::make_shared<VaultRepository>(vault.db);
    std::shared_ptr<VaultMoveService> moves = makeMoves();
    std::shared_ptr<VaultReconciliationService> reconciliation =
        std::make_shared<VaultReconciliationService>(vault.db, repository, capacity, vault.paths, workspaces);
    std::shared_ptr<RecordingResetCleanup> cleanup = std::make_shared<RecordingResetCleanup>();
    std::shared_ptr<VaultResetCoordinator> coordinator = makeCoordinator();

    // Called from a member initialiser, so it may use only members declared above moves.
    std::shared_ptr<VaultMoveService> makeMoves() {
        VaultMoveService::Deps deps;
        deps.forgetImage = [](QString) {};
        deps.database = vault.db;
        deps.repository = repository;
        deps.capacity = capacity;
        deps.paths = vault.paths;
        return std::make_shared<VaultMoveService>(std::move(deps));
    }
    std::shared_ptr<VaultResetCoordinator> makeCoordinator() {
        VaultResetCoordinator::Deps deps{vault.db, vault.paths, keys, moves, reconciliation, cleanup, workspaces};
        return std::make_shared<VaultResetCoordinator>(std::move(deps));
    }
    // Runs the reset to its end and turns the outcome into text, so that success and failure are
    // compared the same way.
    QString reset() { return vaultFailureCode(coordinator->reset()); }
    // The vault's state as a start of the app leaves it once its maintenance ran.
    VaultState stateAfterAStart() {
        // A new maintenance object and notifier are made on each call, because a maintenance
        // object keeps the outcome of its one run. Key service, coordinator and folders stay those
        // of the fixture, so a second call sees what the first one left on disk.
        auto maintenance = std::make_shared<VaultStartupMaintenance>(vault.paths, reconciliation, coordinator);
        VaultNotifier::Deps deps;
        deps.keys = keys;
        deps.inbox = std::make_shared<VaultInboxMoves>(vault.paths, moves, vault.db);
        deps.timers = std::make_shared<ManualTimerSource>(clock);
        deps.maintenance = [maintenance] { return maintenance->completion(); };
        VaultNotifier notifier(std::move(deps));
        // The notifier leaves checking only once its maintenance has ended, which needs the event
        // loop; qWaitFor keeps that running. qFail records the failure but does not leave the
        // function, so the state is returned even then.
        if (!QTest::qWaitFor([&] { return notifier.state().kind != VaultState::Kind::checking; }))
            QTest::qFail("the vault state never left checking", __FILE__, __LINE__);
        return notifier.state();
    }

    // A configured vault with one of each payload file.
    void fill() {
        // Setup leaves the master key in memory as well as on disk; the cases that check for a
        // wiped or dropped key start from that.
        waitTask(keys->setup(VaultUnlockMode::pin, typedSecret(QStringLiteral("2468"))));
        writeFile(vault.paths->objectFile(QStringLiteral("obj")), "o");
        writeFile(vault.paths->tmpObjectFile(QStringLiteral("tmp")), "t");
        writeFile(vault.paths->reservationInboxDir(kResetReservation) + QStringLiteral("/clip.mp4"), "plain");
    }
    // Marks the row as vaulted through an UPDATE, since insertDownload has no parameters for these
    // columns. Without a temp folder the column becomes NULL.
    qint64 vaultedRow(const std::optional<QString>& tempDir = {}) {
        const qint64 id = vault.insertDownload(QString(), QStringLiteral("kept.mp4"));
        vault.exec(QStringLiteral("UPDATE downloads SET is_vaulted = 1, temp_dir_path = ?2, browser_intent_id = ?3 WHERE id = ?1"),
                   {id, SqlValue(tempDir), kResetIntent});
        return id;
    }
    // Leaves is_vaulted alone: what ties this row to the vault is its save path inside the
    // reservation's inbox folder.
    qint64 inboxRow(const QString& status) {
        return vault.insertDownload(vault.paths->reservationInboxDir(kResetReservation), QStringLiteral("clip.mp4"), status);
    }
    // Takes a query that gives one integer, so it also reads back the id of a lone row.
    qint64 count(const QString& sql) { return vault.integer(sql); }
    // Probes whether moves are held back. No case inserts a download 999, so the move is not
    // expected to succeed; callers only ask whether the code is vault_reset_in_progress or
    // something else.
    QString moveCode() {
        return waitTask(moves->moveToVault(999, std::make_shared<const SecretBytes>(SecretBytes::copyOf(QByteArray(32, 'k'))), {})).code;
    }
};

} // namespace

// QtTest runs the private slots as cases. A slot whose name ends in _data fills the table for the
// slot of the same name without the ending, which then runs once per table row.
class TstVaultReset : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Sets up three rows that belong to the vault in different ways (the is_vaulted flag, a save
    // path in the inbox, a capacity reservation) and one that does not, then checks that the reset
    // takes the three with their files and secrets and spares the fourth.
    void resetDestroysTheVaultAndOnlyTheVault() {
        ResetFixture f;
        f.fill();
        // A template for the row's own temp folder; it needs the id, so the path is set after the
        // insert. For id 1 it becomes tmp/korvel_downloads/1_1.
        const QString ownTemp = f.workspaces + QStringLiteral("/%1_1");
        const qint64 vaulted = f.vaultedRow();
        f.vault.exec(QStringLiteral("UPDATE downloads SET temp_dir_path = ?2 WHERE id = ?1"), {vaulted, ownTemp.arg(vaulted)});
        writeFile(ownTemp.arg(vaulted) + QStringLiteral("/part"), "x");
        const qint64 inbox = f.inboxRow(QStringLiteral("downloading"));
        const qint64 direct = f.vault.insertDownload(f.vault.path(QStringLiteral("elsewhere")), QStringLiteral("d.mp4"),
                                                     QStringLiteral("queued"));
        // The only link between this download and the vault: its save path lies elsewhere and it
        // is not marked as vaulted.
        f.vault.exec(QStringLiteral("INSERT INTO vault_capacity_reservations (id, command_id, kind, vault_item_id, download_id, phase) "
                                    "VALUES ('7c9e6679-7425-40de-944b-e07fc1f90ae7', 'cmd', 'directDownload', 'item', ?1, 'ready')"),
                     {direct});
        const qint64 unrelated = f.vault.insertDownload(f.vault.path(QStringLiteral("Downloads")), QStringLiteral("u.mp4"));
        // Taken before the reset so the test keeps a share of the key buffer. That the buffer is
        // empty afterwards shows it was wiped in place, not merely let go by the key service.
        const std::shared_ptr<const SecretBytes> key = f.keys->masterKey();
        // The reset reads the vault's rows only, not the rest of the table.
        const QList<qint64> read = runDatabaseJob(*f.vault.db, [](DatabaseSession& s) {
            QList<qint64> ids;
            for (const TableRow& row : VaultSql::getDownloadsForVaultReset(s))
                ids << row.integer(QStringLiteral("id"));
            return ids;
        });
        QCOMPARE(read, (QList<qint64>{vaulted, inbox, direct}));

        QCOMPARE(f.reset(), QStringLiteral("(none)"));
        // The vaulted row is not among the stopped ones, yet its direct request is forgotten like
        // those of the other two. It alone carries a browser intent, hence the single entry below.
        QCOMPARE(f.cleanup->stopped, (QList<qint64>{inbox, direct}));
        QCOMPARE(f.cleanup->forgottenRequests, (QList<qint64>{vaulted, inbox, direct}));
        QCOMPARE(f.cleanup->forgottenIntents, QStringList{kResetIntent});
        QVERIFY(key->isEmpty());
        QVERIFY(!f.keys->isConfigured());
        QVERIFY(f.secrets->values.isEmpty());
        // The three folders must exist and be empty: the reset clears the layout's contents but
        // leaves the vault ready for a new setup.
        for (const QString& folder : {f.vault.paths->objectsDir(), f.vault.paths->tmpDir(), f.vault.paths->inboxDir()}) {
            QVERIFY(QFileInfo(folder).isDir());
            QVERIFY(QDir(folder).isEmpty());
        }
        QVERIFY(!QFileInfo::exists(ownTemp.arg(vaulted)));
        QVERIFY(!waitTask(f.vault.paths->isResetPending()));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM vault_capacity_reservations")), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM downloads")), 1);
        // Tells which row survived; this is meaningful only after the check above that exactly one
        // is left.
        QCOMPARE(f.count(QStringLiteral("SELECT id FROM downloads")), unrelated);
        // Moves must be let through again once the reset is over.
        QVERIFY(f.moveCode() != QStringLiteral("vault_reset_in_progress"));

        // Again over a vault already gone: nothing left to stop, and it succeeds.
        QCOMPARE(f.reset(), QStringLiteral("(none)"));
    }

    void aFailedStepLeavesTheResetPending_data() {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("code");
        QTest::newRow("a running inbox row that cannot stop") << "unstoppable" << "vault_reset_engine_stop_failed";
        QTest::newRow("browser secrets") << "secrets" << "vault_reset_browser_secret_cleanup_failed";
        QTest::newRow("temp folder not the row's own") << "temp" << "vault_reset_temp_ownership_invalid";
    }
    // The three causes strike before anything is destroyed. The vault is therefore locked and
    // marked as pending, but the key store and the object file are still there, which lets a later
    // run start over without having lost half the vault.
    void aFailedStepLeavesTheResetPending() {
        QFETCH(QString, cause);
        QFETCH(QString, code);
        ResetFixture f;
        f.fill();
        // A row that is still running and cannot be stopped would go on writing into the inbox, so
        // the reset has to give up here.
        if (cause == QStringLiteral("unstoppable"))
            f.cleanup->unstoppable.insert(f.inboxRow(QStringLiteral("downloading")));
        if (cause == QStringLiteral("secrets")) {
            f.vaultedRow();
            f.cleanup->secretsRefused = true;
        }
        // Shaped like a temp folder name but outside the workspaces folder, so the reset must
        // refuse it and not delete a folder that a database value merely points to.
        const QString outside = f.vault.path(QStringLiteral("outside/7_1"));
        if (cause == QStringLiteral("temp")) {
            writeFile(outside + QStringLiteral("/part"), "x");
            f.vaultedRow(outside);
        }

        QCOMPARE(f.reset(), code);
        QVERIFY(waitTask(f.vault.paths->isResetPending()));
        QVERIFY(f.keys->isConfigured());
        // Still configured, but with no key in memory: the lock comes before the step that failed.
        QVERIFY(!f.keys->masterKey());
        QVERIFY(QFileInfo::exists(f.vault.paths->objectFile(QStringLiteral("obj"))));
        // In the temp case the folder must have survived; in the other two it was never written,
        // so the same line expects it to be absent.
        QVERIFY(QFileInfo::exists(outside) == (cause == QStringLiteral("temp")));
        // A failed reset has to release the moves too, or they would stay blocked until the app is
        // restarted.
        QVERIFY(f.moveCode() != QStringLiteral("vault_reset_in_progress"));
    }

    // An inbox row is cancelled only while it runs; one that completed, failed
    // or was cancelled has stopped already, and the downloads' cancel would
    // refuse the first two. Each row goes with the vault.
    void anInboxRowInAnyEndStatePassesTheReset_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("downloading") << "downloading" << true;
        QTest::newRow("paused") << "paused" << true;
        QTest::newRow("completed") << "completed" << false;
        QTest::newRow("failed") << "failed" << false;
        QTest::newRow("cancelled") << "cancelled" << false;
    }
    void anInboxRowInAnyEndStatePassesTheReset() {
        QFETCH(QString, status);
        QFETCH(bool, cancelled);
        ResetFixture f;
        f.fill();
        const qint64 row = f.inboxRow(status);
        // As the downloads' cancel answers: a finished row can no longer be cancelled.
        if (status == QStringLiteral("completed") || status == QStringLiteral("failed"))
            f.cleanup->unstoppable.insert(row);

        QCOMPARE(f.reset(), QStringLiteral("(none)"));
        // For "downloading" the list is the row itself. For "completed" it is empty, so the
        // refusal set up above is never met and the reset succeeds. The request secrets are
        // forgotten in both cases.
        QCOMPARE(f.cleanup->stopped, cancelled ? QList<qint64>{row} : QList<qint64>{});
        QCOMPARE(f.cleanup->forgottenRequests, QList<qint64>{row});
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM downloads")), 0);
        QVERIFY(!waitTask(f.vault.paths->isResetPending()));
    }

    // A row that finished on its own between the reading and its cancel has stopped too.
    void aRowThatFinishedMeanwhileCountsAsStopped() {
        ResetFixture f;
        f.fill();
        const qint64 row = f.inboxRow(QStringLiteral("downloading"));
        f.cleanup->unstoppable.insert(row);
        // The status changes after the reset has read the row as downloading and before
        // stopDownload answers false. The reset can succeed only by reading the status again after
        // a refusal.
        f.cleanup->onStop = [&] {
            f.vault.exec(QStringLiteral("UPDATE downloads SET status = 'completed' WHERE id = ?1"), {row});
        };
        QCOMPARE(f.reset(), QStringLiteral("(none)"));
        QCOMPARE(f.cleanup->stopped, QList<qint64>{row});
    }

    // A plain file the payload deletion cannot remove (its folder unwritable
    // even for root) stops the reset at that step: the rest of the payload
    // goes, the tables and the key store stay, and the start says the vault
    // is unavailable. Once the folder can be written again, the next start
    // finishes the reset: setup is required and the unrelated row is kept.
    void aResetStoppedAtThePayloadResumesAtTheNextStart() {
        ResetFixture f;
        f.fill();
        const qint64 vaulted = f.vaultedRow();
        const qint64 unrelated = f.vault.insertDownload(f.vault.path(QStringLiteral("Downloads")), QStringLiteral("u.mp4"));
        // Made after fill(), because the folder must exist and hold clip.mp4 before it is closed
        // to changes. Declared after the fixture, it is also destroyed first, so the folder can be
        // written again when the fixture cleans up.
        UnwritableFolder stuck(f.vault.paths->reservationInboxDir(kResetReservation));
        if (!stuck.held())
            QSKIP("this file system or user cannot make a folder immutable");

        QCOMPARE(f.reset(), QStringLiteral("vault_reset_cleanup_incomplete"));
        // The start's log names the step that failed, not a bare file error.
        VaultStartupMaintenance stopped(f.vault.paths, f.reconciliation, f.coordinator);
        QCOMPARE(VaultStartupMaintenance::failureCode(failureOf(stopped.completion())),
                 QStringLiteral("vault_reset_cleanup_incomplete"));
        QVERIFY(waitTask(f.vault.paths->isResetPending()));
        // Objects and tmp are emptied even though the inbox file cannot go: one file that resists
        // does not end the deletion of the others.
        QVERIFY(QDir(f.vault.paths->objectsDir()).isEmpty());
        QVERIFY(QDir(f.vault.paths->tmpDir()).isEmpty());
        QVERIFY(QFileInfo::exists(f.vault.paths->reservationInboxDir(kResetReservation) + QStringLiteral("/clip.mp4")));
        // The key store and the rows are touched only after the whole payload is gone, so here
        // both must be unchanged.
        QVERIFY(f.keys->isConfigured());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM downloads WHERE id = %1").arg(vaulted)), 1);
        QVERIFY(f.moveCode() != QStringLiteral("vault_reset_in_progress"));
        // The start that finds the folder still stuck runs the reset again and fails the same way.
        QCOMPARE(f.stateAfterAStart(), VaultState::locked(QStringLiteral("service_unavailable")));
        QVERIFY(f.keys->isConfigured());

        // Releasing early is fine; the destructor repeats the same steps without effect.
        stuck.release();
        QCOMPARE(f.stateAfterAStart(), VaultState::of(VaultState::Kind::setupRequired));
        QVERIFY(!waitTask(f.vault.paths->isResetPending()));
        QVERIFY(QDir(f.vault.paths->inboxDir()).isEmpty());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM downloads")), 1);
        QCOMPARE(f.count(QStringLiteral("SELECT id FROM downloads")), unrelated);
    }

    // Uses the two calls a reset makes around its work, without a reset: after quiesceForReset a
    // move is turned away at once with its own code, and resumeAfterReset ends that.
    void movesWaitOutAReset() {
        ResetFixture f;
        waitTask(f.moves->quiesceForReset());
        QCOMPARE(f.moveCode(), QStringLiteral("vault_reset_in_progress"));
        f.moves->resumeAfterReset();
        QVERIFY(f.moveCode() != QStringLiteral("vault_reset_in_progress"));
    }

    void aFailedStartLogsTheRaisedCode_data() {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<QString>("logged");
        // Builds a file error from its message, its path and its OS error number; 0 stands for no
        // number.
        const auto fileError = [](const char* message, const char* path, int code) {
            return std::make_exception_ptr(
                FileSystemException(QString::fromUtf8(message), QString::fromUtf8(path), OsError{QString(), code}));
        };
        QTest::newRow("a reset step") << std::make_exception_ptr(VaultResetException(QStringLiteral("vault_reset_engine_stop_failed")))
                                      << QStringLiteral("vault_reset_engine_stop_failed");
        QTest::newRow("the reset's file error")
            << fileError("vault_reset_marker_cleanup_failed", "", 0) << QStringLiteral("vault_reset_marker_cleanup_failed");
        QTest::newRow("a state error") << std::make_exception_ptr(VaultStateError(QStringLiteral("legacy_vault_adoption_failed")))
                                       << QStringLiteral("legacy_vault_adoption_failed");
        // The message looks like a code, but the error names a path, so only the OS number is
        // kept: 5 gives io_error_5.
        QTest::newRow("a file error of a path") << fileError("vault_reset_x", "/home/a/Vault/objects", 5)
                                                << QStringLiteral("io_error_5");
        // No path is set here, but the message is free text that contains one. With number 0 there
        // is no suffix, which leaves io_error.
        QTest::newRow("a file error's text") << fileError("Cannot open /home/a/Vault", "", 0)
                                             << QStringLiteral("io_error");
        QTest::newRow("anything else") << std::make_exception_ptr(std::runtime_error("disk /home/a full"))
                                       << QStringLiteral("unknown_error");
    }
    // An error code holds no path or text, so the start-up log keeps it; a
    // failure whose text might name a path is logged by its scrubbed code.
    void aFailedStartLogsTheRaisedCode() {
        QFETCH(std::exception_ptr, error);
        QFETCH(QString, logged);
        QCOMPARE(VaultStartupMaintenance::failureCode(error), logged);
    }

    // Follows one vault through three starts: one with nothing pending, which must leave the vault
    // alone, one whose resumed reset fails, and one that completes it.
    void startupMaintenanceFinishesAPendingReset() {
        ResetFixture f;
        f.fill();
        VaultStartupMaintenance reconcileOnly(f.vault.paths, f.reconciliation, f.coordinator);
        QCOMPARE(vaultFailureCode(reconcileOnly.completion()), QStringLiteral("(none)"));
        QVERIFY(f.keys->isConfigured());
        QVERIFY(QFileInfo::exists(f.vault.paths->objectFile(QStringLiteral("obj"))));

        // A reset that stopped half-way runs again at the next start.
        f.cleanup->unstoppable.insert(f.inboxRow(QStringLiteral("downloading")));
        QCOMPARE(f.reset(), QStringLiteral("vault_reset_engine_stop_failed"));
        VaultStartupMaintenance failing(f.vault.paths, f.reconciliation, f.coordinator);
        QCOMPARE(vaultFailureCode(failing.completion()), QStringLiteral("vault_reset_engine_stop_failed"));
        // Both readers share the one run's outcome.
        f.cleanup->unstoppable.clear();
        QCOMPARE(vaultFailureCode(failing.completion()), QStringLiteral("vault_reset_engine_stop_failed"));

        // The failure above stays with its maintenance object, so trying again takes a new one.
        VaultStartupMaintenance next(f.vault.paths, f.reconciliation, f.coordinator);
        QCOMPARE(vaultFailureCode(next.completion()), QStringLiteral("(none)"));
        QVERIFY(!f.keys->isConfigured());
        QVERIFY(!waitTask(f.vault.paths->isResetPending()));
        QVERIFY(QDir(f.vault.paths->objectsDir()).isEmpty());
    }
};

// The Q_OBJECT class is declared in this source file, so its moc output has to be included after
// it.
KORVEL_TEST_CLASS(TstVaultReset);
#include "tst_vault_reset.moc"
