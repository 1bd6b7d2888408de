/*
 * Plays a program start after an interrupted run: rows and files are planted as the interruption
 * would leave them, the start-up reconciliation runs once, and the tables and folders are checked.
 * The leftovers are moves into the vault, restores, and reservations with their inbox folders. For
 * an operation the commit_started flag sets the direction: before the commit the work is rolled
 * back, after it the operation is either closed as committed or marked for attention. Inbox
 * downloads come before the operations, so a download that cannot be adopted leaves the operations
 * untouched.
 */
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_reconciliation_service.h"
#include "features/vault/data/vault_repository.h"
#include "support/app_log_capture.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "vault_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace korvel;
using namespace korvel::vault;
using namespace korvel::test;

namespace {

// The item id that operation() uses. Rows that should belong to the same move carry it too, which
// ties them together.
const QString kItem = QStringLiteral("item-1");
// Written as a UUID because it also names an inbox folder, and adoption has to get the id back
// from that folder.
const QString kReservation = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

struct ReconcileFixture {
    // Must stay the first member: the two below are initialised from its database and paths, and
    // members are built in order of declaration.
    VaultFixture vault;
    std::shared_ptr<VaultCapacityRepository> capacity = std::make_shared<VaultCapacityRepository>(vault.db);
    QString workspaces = vault.path(QStringLiteral("tmp/korvel_downloads"));

    // Its failure code, "(none)" when it reconciled.
    QString runOnce() {
        // A new service for each call, so the service object itself carries nothing over from an
        // earlier run.
        auto service = std::make_shared<VaultReconciliationService>(
            vault.db, std::make_shared<VaultRepository>(vault.db), capacity, vault.paths, workspaces);
        return vaultFailureCode(service->runStartupReconciliation());
    }
    // A failed run fails the test with its code instead of throwing out of it.
    void run() { QCOMPARE(runOnce(), QStringLiteral("(none)")); }
    // For tests that expect a failure. A run that succeeds gives "reconciled", which then appears
    // in the mismatch in place of the expected code.
    QString failureOfRun() {
        const QString code = runOnce();
        return code == QStringLiteral("(none)") ? QStringLiteral("reconciled") : code;
    }
    // Plants an operation in phase prepared. Its id is fixed, so the tests can look it up as op-1
    // and a fixture holds one operation at most. The detail is the JSON that lists the object ids
    // of a move.
    void operation(const QString& kind, bool commitStarted, const QString& detail) {
        vault.exec(QStringLiteral("INSERT INTO vault_operations (id, vault_item_id, kind, phase, commit_started, detail_json) "
                                  "VALUES ('op-1', ?1, ?2, 'prepared', ?3, ?4)"),
                   {kItem, kind, commitStarted, detail});
    }
    // Command and item ids are derived from the reservation id: id X gives cmd-X and item-1X.
    // Several reservations can therefore stand side by side without sharing either. An empty
    // download leaves the row bound to none.
    void reservation(const QString& kind, std::optional<qint64> download, const QString& phase,
                     const QString& id = kReservation) {
        vault.exec(QStringLiteral("INSERT INTO vault_capacity_reservations (id, command_id, kind, vault_item_id, download_id, phase) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6)"),
                   {id, QStringLiteral("cmd-") + id, kind, kItem + id, SqlValue(download), phase});
    }
    QString phaseOf(const QString& table, const QString& id) {
        // The table name is put into the text because SQL cannot bind an identifier; the id is
        // bound as usual.
        return vault.text(QStringLiteral("SELECT phase FROM %1 WHERE id = ?1").arg(table), {id});
    }
    qint64 count(const QString& table) { return vault.integer(QStringLiteral("SELECT COUNT(*) FROM ") + table); }
};

} // namespace

class TstVaultReconciliation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aMoveCutBeforeItsCommitIsRolledBack() {
        ReconcileFixture f;
        const QString folder = f.vault.path(QStringLiteral("Downloads"));
        writeFile(folder + QStringLiteral("/clip.mp4"), "plain");
        const qint64 id = f.vault.insertDownload(folder, QStringLiteral("clip.mp4"));
        // Shares the item id with the operation planted next, so rolling back that operation must
        // also drop this reservation.
        f.vault.exec(QStringLiteral("INSERT INTO vault_capacity_reservations (id, command_id, kind, vault_item_id, download_id) "
                                    "VALUES ('r', 'c', 'existingMove', ?1, ?2)"),
                     {kItem, id});
        // The commit had not begun, so both listed objects must go: o1, still a temporary file,
        // and o2, already in its final place.
        f.operation(QStringLiteral("moveToVault"), false, QStringLiteral("{\"objects\":[\"o1\",\"o2\"]}"));
        writeFile(f.vault.paths->tmpObjectFile(QStringLiteral("o1")), "partial");
        writeFile(f.vault.paths->objectFile(QStringLiteral("o2")), "sealed");
        // No operation lists this file. It shows that the temporary folder is emptied as a whole,
        // not just of the objects named in the detail.
        writeFile(f.vault.paths->tmpDir() + QStringLiteral("/stray"), "x");
        f.run();
        QVERIFY(!QFileInfo::exists(f.vault.paths->tmpObjectFile(QStringLiteral("o1"))));
        QVERIFY(!QFileInfo::exists(f.vault.paths->objectFile(QStringLiteral("o2"))));
        QVERIFY(QDir(f.vault.paths->tmpDir()).isEmpty());
        QCOMPARE(f.phaseOf(QStringLiteral("vault_operations"), QStringLiteral("op-1")), QStringLiteral("failedBeforeCommit"));
        QCOMPARE(f.count(QStringLiteral("vault_capacity_reservations")), 0);
        // Rolling back must not touch the source: the plain file is still there and its row is
        // still an ordinary download.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/clip.mp4")));
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT is_vaulted FROM downloads WHERE id = ?1"), {id}), 0);
    }

    void aCommittedMoveNeedsAttention() {
        ReconcileFixture f;
        const QString folder = f.vault.path(QStringLiteral("Downloads"));
        writeFile(folder + QStringLiteral("/clip.mp4"), "plain");
        const qint64 id = f.vault.insertDownload(folder, QStringLiteral("clip.mp4"));
        // The item row is already there, as it would be once the commit had begun.
        f.vault.exec(QStringLiteral("INSERT INTO vault_items (id, download_id, encrypted_metadata) VALUES (?1, ?2, X'00')"),
                     {kItem, id});
        f.vault.exec(QStringLiteral("INSERT INTO vault_capacity_reservations (id, command_id, kind, vault_item_id, download_id) "
                                    "VALUES ('r', 'c', 'existingMove', ?1, ?2)"),
                     {kItem, id});
        // With commit_started set the move is not undone. The plain file is still on disk, so the
        // operation is marked needsAttention and the item publicCopyDeleteFailed.
        f.operation(QStringLiteral("moveToVault"), true, QStringLiteral("{\"objects\":[\"o1\"]}"));
        f.run();
        QCOMPARE(f.phaseOf(QStringLiteral("vault_operations"), QStringLiteral("op-1")), QStringLiteral("needsAttention"));
        QCOMPARE(f.vault.text(QStringLiteral("SELECT status FROM vault_items")), QStringLiteral("publicCopyDeleteFailed"));
        QCOMPARE(f.count(QStringLiteral("vault_capacity_reservations")), 0);
        // The run reports the leftover public copy and does not delete it.
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/clip.mp4")));
    }

    // Three details from which no list of object ids can be taken: broken JSON, a string where the
    // list belongs, and an id that would lead out of the object folder if joined to a path.
    void unreadableDetailsStayPending_data() {
        QTest::addColumn<QString>("detail");
        QTest::newRow("not json") << "{objects";
        QTest::newRow("objects not a list") << "{\"objects\":\"o1\"}";
        QTest::newRow("an id with a separator") << "{\"objects\":[\"../o1\"]}";
    }
    void unreadableDetailsStayPending() {
        QFETCH(QString, detail);
        ReconcileFixture f;
        f.operation(QStringLiteral("moveToVault"), false, detail);
        // run() also checks that the reconciliation itself succeeds, so one unreadable operation
        // does not fail the start. The operation just keeps its phase.
        f.run();
        QCOMPARE(f.phaseOf(QStringLiteral("vault_operations"), QStringLiteral("op-1")), QStringLiteral("prepared"));
    }

    // The phase depends on the commit flag and the item row. Without a commit the restore counts
    // as failed before it. After a commit, an item still there means the restore was cut short,
    // and a missing item means it had finished.
    void restoresAreSettled_data() {
        QTest::addColumn<bool>("commitStarted");
        QTest::addColumn<bool>("itemExists");
        QTest::addColumn<QString>("phase");
        QTest::newRow("before the commit") << false << true << "failedBeforeCommit";
        QTest::newRow("item still there") << true << true << "needsAttention";
        QTest::newRow("item gone") << true << false << "committed";
    }
    void restoresAreSettled() {
        QFETCH(bool, commitStarted);
        QFETCH(bool, itemExists);
        QFETCH(QString, phase);
        ReconcileFixture f;
        if (itemExists)
            f.vault.exec(QStringLiteral("INSERT INTO vault_items (id, encrypted_metadata) VALUES (?1, X'00')"), {kItem});
        // The restore has no object list and is settled without one.
        f.operation(QStringLiteral("restore"), commitStarted, QString());
        f.run();
        QCOMPARE(f.phaseOf(QStringLiteral("vault_operations"), QStringLiteral("op-1")), phase);
        // Of the three data rows only the middle one has both an item and a started commit, and
        // there the item's status must tell of the interruption. With the item gone there is no
        // status to read.
        if (itemExists && commitStarted)
            QCOMPARE(f.vault.text(QStringLiteral("SELECT status FROM vault_items")), QStringLiteral("restoreInterrupted"));
    }

    void inboxDownloadsWithoutAReservationAreAdopted_data() {
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<QString>("phase");
        QTest::newRow("plain") << false << "reserved";
        QTest::newRow("recurring") << true << "policyBlocked";
    }
    void inboxDownloadsWithoutAReservationAreAdopted() {
        QFETCH(bool, scheduled);
        QFETCH(QString, phase);
        ReconcileFixture f;
        // The save path is the inbox folder of kReservation, but no reservation row is planted.
        // The run has to create the row under the id found in the path.
        const qint64 id = f.vault.insertDownload(f.vault.paths->reservationInboxDir(kReservation), QStringLiteral("clip.mp4"),
                                                 QStringLiteral("queued"));
        // A download with a recurrence rule is adopted too, but its new reservation starts as
        // policyBlocked.
        if (scheduled)
            f.vault.exec(QStringLiteral("UPDATE downloads SET recurrence_rule_json = '{\"every\":1}' WHERE id = ?1"), {id});
        f.run();
        QCOMPARE(f.phaseOf(QStringLiteral("vault_capacity_reservations"), kReservation), phase);
        // The command id is made from the download id, so download 1 gets "legacy-direct:1" and
        // two adopted downloads cannot share a command.
        QCOMPARE(f.vault.text(QStringLiteral("SELECT command_id FROM vault_capacity_reservations")),
                 QStringLiteral("legacy-direct:") + QString::number(id));
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT download_id FROM vault_capacity_reservations")), id);
    }

    void theInboxItselfCannotBeAdopted() {
        // Created before the fixture, so it is capturing by the time the run logs and outlives
        // everything the fixture owns.
        AppLogCapture log;
        ReconcileFixture f;
        // Saved directly in the inbox and not in a reservation's folder, so the path holds no
        // reservation id to adopt it under.
        const qint64 id = f.vault.insertDownload(f.vault.paths->inboxDir(), QStringLiteral("clip.mp4"), QStringLiteral("queued"));
        // This detail is readable and the commit has not begun, so if the operation is still
        // prepared afterwards, that comes from the failed run and not from the detail.
        f.operation(QStringLiteral("moveToVault"), false, QStringLiteral("{\"objects\":[]}"));
        QCOMPARE(f.failureOfRun(), QStringLiteral("legacy_vault_inbox_unadoptable"));
        // Logged with the row and the code, never the path.
        const QString text = log.text();
        QCOMPARE(text.count(QStringLiteral("Vault inbox download %1 cannot be adopted: legacy_vault_inbox_unadoptable").arg(id)), 1);
        QVERIFY(!text.contains(f.vault.paths->inboxDir()));
        // The operations wait for a start that can adopt.
        QCOMPARE(f.phaseOf(QStringLiteral("vault_operations"), QStringLiteral("op-1")), QStringLiteral("prepared"));
    }

    // Four reservations go through one run, each with a different outcome: the failed download's
    // is released, the running one's needs cleanup, the blocked one's is reserved again, and the
    // one without a download is deleted.
    void reservationsAreSettled() {
        ReconcileFixture f;
        const QString failedId = QStringLiteral("1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed");
        const QString runningId = QStringLiteral("6ec0bd7f-11c0-43da-975e-2a8ad9ebae0b");
        const QString blockedId = QStringLiteral("9f0c3c2e-0c7e-4c44-8a3a-44b6e1f0a7d2");
        const QString orphanId = QStringLiteral("3d813cbb-47fb-42ba-91df-831e1593ac29");
        const qint64 failed = f.vault.insertDownload(f.vault.paths->reservationInboxDir(failedId), QStringLiteral("a.mp4"),
                                                     QStringLiteral("failed"));
        const qint64 running = f.vault.insertDownload(f.vault.paths->reservationInboxDir(runningId), QStringLiteral("b.mp4"),
                                                      QStringLiteral("downloading"));
        // This download has no recurrence rule, so nothing justifies the policyBlocked phase
        // planted for it below.
        const qint64 blocked = f.vault.insertDownload(f.vault.paths->reservationInboxDir(blockedId), QStringLiteral("c.mp4"),
                                                      QStringLiteral("queued"));
        f.reservation(QStringLiteral("directDownload"), failed, QStringLiteral("reserved"), failedId);
        // In phase committing, yet no row in vault_operations stands behind it.
        f.reservation(QStringLiteral("directDownload"), running, QStringLiteral("committing"), runningId);
        f.reservation(QStringLiteral("directDownload"), blocked, QStringLiteral("policyBlocked"), blockedId);
        f.reservation(QStringLiteral("directDownload"), std::nullopt, QStringLiteral("reserved"), orphanId);
        writeFile(f.vault.paths->reservationInboxDir(failedId) + QStringLiteral("/a.mp4.part"), "partial");
        writeFile(f.vault.paths->reservationInboxDir(orphanId) + QStringLiteral("/x"), "left");
        writeFile(f.vault.paths->reservationInboxDir(runningId) + QStringLiteral("/b.mp4.part"), "partial");
        f.run();
        // The row stays as released because its download still exists. The orphan below has no
        // download, so its row is deleted outright. The folders of both are removed.
        QCOMPARE(f.phaseOf(QStringLiteral("vault_capacity_reservations"), failedId), QStringLiteral("released"));
        QVERIFY(!QFileInfo::exists(f.vault.paths->reservationInboxDir(failedId)));
        // A running download keeps its folder; a commit with no operation behind it needs attention.
        QCOMPARE(f.phaseOf(QStringLiteral("vault_capacity_reservations"), runningId), QStringLiteral("cleanupRequired"));
        QVERIFY(QFileInfo::exists(f.vault.paths->reservationInboxDir(runningId) + QStringLiteral("/b.mp4.part")));
        QCOMPARE(f.phaseOf(QStringLiteral("vault_capacity_reservations"), blockedId), QStringLiteral("reserved"));
        QCOMPARE(f.vault.integer(QStringLiteral("SELECT COUNT(*) FROM vault_capacity_reservations WHERE id = ?1"), {orphanId}), 0);
        QVERIFY(!QFileInfo::exists(f.vault.paths->reservationInboxDir(orphanId)));
    }
};

KORVEL_TEST_CLASS(TstVaultReconciliation);
#include "tst_vault_reconciliation.moc"
