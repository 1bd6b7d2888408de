/*
 * Follows a capacity reservation from grant through binding and phase changes to release, then
 * checks the rules that admit a download by its reservation and folder, and the cleanup after a
 * final stop. The repository answers a refusal with false or with a code in its result, while the
 * admission rules throw, so vaultRuleOf turns both of their outcomes into a string. The usual
 * order is to reserve, bind a download, and then change the phase, because the later calls match
 * the download id against the reservation.
 */
#include "core/errors/app_exception.h"
#include "features/vault/data/vault_capacity_repository.h"
#include "features/vault/domain/vault_errors.h"
#include "features/vault/data/vault_direct_downloads.h"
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

struct ReservationFixture {
    VaultFixture vault;
    std::shared_ptr<VaultCapacityRepository> capacity = std::make_shared<VaultCapacityRepository>(vault.db);

    // For set-up steps, where a refusal is itself an error: it throws the refusal code. Repeating
    // a command under the same lease gives back the same token, so a test that needs a second
    // reservation must pass another command.
    VaultCapacityToken reserveDirect(const QString& command = QStringLiteral("cmd-1"),
                                     const QString& lease = QStringLiteral("batch-1")) {
        const auto result = waitTask(capacity->tryReserveDirect({{command, lease}}));
        if (!result.isGranted())
            throw std::runtime_error(result.code.toStdString());
        return result.tokens.first();
    }
    // A download saved in the reservation's inbox folder and bound to it.
    qint64 boundDownload(const VaultCapacityToken& token, const QString& status = QStringLiteral("downloading")) {
        const qint64 id = vault.insertDownload(vault.paths->reservationInboxDir(token.reservationId),
                                               QStringLiteral("clip.mp4"), status);
        // Only download_id is written, so the phase stays as it was and the reservation counts as
        // bound from here on.
        vault.exec(QStringLiteral("UPDATE vault_capacity_reservations SET download_id = ?1 WHERE id = ?2"),
                   {id, token.reservationId});
        return id;
    }
    QString phaseOf(const QString& reservationId) {
        return vault.text(QStringLiteral("SELECT phase FROM vault_capacity_reservations WHERE id = ?1"), {reservationId});
    }
    qint64 reservations() { return vault.integer(QStringLiteral("SELECT COUNT(*) FROM vault_capacity_reservations")); }
};

// Waits for the task and returns the message of the AppException that refused it, or "admitted"
// when it ends without one. Other exceptions pass through and fail the test.
template <class Task>
QString vaultRuleOf(Task task) {
    try {
        waitTask(std::move(task));
    } catch (const AppException& e) {
        return e.message();
    }
    return QStringLiteral("admitted");
}

} // namespace

class TstVaultReservations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void directReservationsAreIdempotent() {
        ReservationFixture f;
        const QList<VaultCapacityReservationRequest> requests{{QStringLiteral("c1"), QStringLiteral("lease")},
                                                              {QStringLiteral("c2"), QStringLiteral("lease")}};
        const auto first = waitTask(f.capacity->tryReserveDirect(requests));
        QVERIFY(first.isGranted());
        QCOMPARE(first.tokens.size(), 2);
        for (const auto& token : first.tokens) {
            QVERIFY(VaultPathResolver::isValidReservationId(token.reservationId));
            QVERIFY(token.phase == VaultReservationPhase::reserved);
            QVERIFY(!token.downloadId);
        }
        // Asking again with the same commands and lease gives the same tokens in the same order,
        // and the table still holds two rows. A caller can repeat a request without taking
        // capacity twice.
        const auto again = waitTask(f.capacity->tryReserveDirect(requests));
        QCOMPARE(again.tokens, first.tokens);
        QCOMPARE(f.reservations(), 2);
    }

    void reservingRefusals_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("lease");
        QTest::addColumn<QString>("code");
        QTest::newRow("other lease") << QStringLiteral("c1") << QStringLiteral("other") << QStringLiteral("command_ownership_mismatch");
        // The lease matches here, yet a command whose reservation was released is not granted
        // again.
        QTest::newRow("released command") << QStringLiteral("released") << QStringLiteral("lease")
                                          << QStringLiteral("command_ownership_mismatch");
        // The lease name "twice" is also a switch: the test body sees it and appends the same
        // request once more.
        QTest::newRow("repeated command") << QStringLiteral("new") << QStringLiteral("twice")
                                          << QStringLiteral("duplicate_or_empty_command_id");
        QTest::newRow("empty command") << QString() << QStringLiteral("lease") << QStringLiteral("duplicate_or_empty_command_id");
    }
    void reservingRefusals() {
        QFETCH(QString, command);
        QFETCH(QString, lease);
        QFETCH(QString, code);
        ReservationFixture f;
        f.reserveDirect(QStringLiteral("c1"), QStringLiteral("lease"));
        const auto released = f.reserveDirect(QStringLiteral("released"), QStringLiteral("lease"));
        f.vault.exec(QStringLiteral("UPDATE vault_capacity_reservations SET phase = 'released' WHERE id = ?1"),
                     {released.reservationId});
        // Each batch starts with a request that could be granted alone. The count below stays at
        // 2, for c1 and released, and not 3, which shows that one bad request refuses the whole
        // batch.
        QList<VaultCapacityReservationRequest> requests{{QStringLiteral("fresh"), QStringLiteral("lease")}, {command, lease}};
        if (lease == QStringLiteral("twice"))
            requests.append({command, lease});
        const auto result = waitTask(f.capacity->tryReserveDirect(requests));
        // Repeated and empty commands are reported with the same outcome as a foreign lease; only
        // the code tells them apart.
        QVERIFY(result.outcome == VaultCapacityResult::Outcome::ownershipConflict);
        QCOMPARE(result.code, code);
        QCOMPARE(f.reservations(), 2);
        QCOMPARE(waitTask(f.capacity->tryReserveDirect({})).code, QStringLiteral("empty_reservation_request"));
    }

    void existingMoveRefusals() {
        ReservationFixture f;
        const qint64 plain = f.vault.insertDownload(f.vault.path(QStringLiteral("out")), QStringLiteral("a.mp4"));
        const qint64 vaulted = f.vault.insertDownload(f.vault.path(QStringLiteral("out")), QStringLiteral("b.mp4"));
        f.vault.exec(QStringLiteral("UPDATE downloads SET is_vaulted = 1 WHERE id = ?1"), {vaulted});
        // Two different commands for one download in the same batch are refused, since a download
        // can have just one move.
        QCOMPARE(waitTask(f.capacity->tryReserveExistingMoves({{QStringLiteral("m1"), plain}, {QStringLiteral("m2"), plain}})).code,
                 QStringLiteral("duplicate_move_ownership"));
        QCOMPARE(waitTask(f.capacity->tryReserveExistingMoves({{QStringLiteral("m1"), vaulted}})).code,
                 QStringLiteral("move_source_unavailable"));
        // Command m1 took part in both refused batches and can still be granted.
        const auto granted = waitTask(f.capacity->tryReserveExistingMoves({{QStringLiteral("m1"), plain}}));
        QVERIFY(granted.isGranted());
        QCOMPARE(granted.tokens.first().downloadId, std::optional<qint64>(plain));
        // A different command cannot take over a download that is already reserved.
        QCOMPARE(waitTask(f.capacity->tryReserveExistingMoves({{QStringLiteral("m2"), plain}})).code,
                 QStringLiteral("download_already_reserved"));
        // Deleting the download takes its reservation with it.
        f.vault.exec(QStringLiteral("DELETE FROM downloads WHERE id = ?1"), {plain});
        QCOMPARE(f.reservations(), 0);
    }

    void transitionsCheckOwnershipAndPhase() {
        ReservationFixture f;
        const auto token = f.reserveDirect();
        // No reservation has this id. Releasing something that is not there counts as done, so the
        // answer is true.
        QVERIFY(waitTask(f.capacity->releaseUnboundDirectReservation(QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"))));
        const qint64 id = f.boundDownload(token);
        // Once a download is bound this release no longer applies. The answer is false and the
        // reservation stays.
        QVERIFY(!waitTask(f.capacity->releaseUnboundDirectReservation(token.reservationId)));
        // The wrong download id is enough to refuse the change, even though reservation and item
        // id are right.
        QVERIFY(!waitTask(f.capacity->markCommitting(id + 1, token.reservationId, token.vaultItemId)));
        QVERIFY(waitTask(f.capacity->markCommitting(id, token.reservationId, token.vaultItemId)));
        // A reservation in the middle of a commit cannot be released; the phase read next shows
        // that the attempt changed nothing.
        QVERIFY(!waitTask(f.capacity->markDirectReleasedAfterCleanup(id, token.reservationId)));
        QCOMPARE(f.phaseOf(token.reservationId), QStringLiteral("committing"));
        // The rollback has to come first, because it returns the reservation to a phase from which
        // it can be released.
        QVERIFY(waitTask(f.capacity->rollbackCommitting(token.reservationId)));
        QVERIFY(waitTask(f.capacity->markDirectReleasedAfterCleanup(id, token.reservationId)));
        // A second release is also answered with true, so a cleanup may be repeated. Going from
        // released to cleanupRequired is refused.
        QVERIFY(waitTask(f.capacity->markDirectReleasedAfterCleanup(id, token.reservationId)));
        QVERIFY(!waitTask(f.capacity->markDirectCleanupRequired(id, token.reservationId)));

        // A released reservation is taken again by the user's retry.
        const auto reacquired = waitTask(f.capacity->reacquireDirectDownload(id));
        QVERIFY(reacquired.isGranted());
        QVERIFY(reacquired.tokens.first().phase == VaultReservationPhase::reserved);
        // Reacquiring a reservation that is already reserved changes nothing and returns the same
        // token.
        QCOMPARE(waitTask(f.capacity->reacquireDirectDownload(id)).tokens.first(), reacquired.tokens.first());
        QVERIFY(waitTask(f.capacity->markDirectCleanupRequired(id, token.reservationId)));
        // Leftovers still have to be cleared in this phase, so a retry gets no capacity. A
        // download with no reservation at all gets a different code.
        QCOMPARE(waitTask(f.capacity->reacquireDirectDownload(id)).code, QStringLiteral("direct_binding_not_releasable"));
        QCOMPARE(waitTask(f.capacity->reacquireDirectDownload(id + 1)).code, QStringLiteral("direct_binding_missing"));

        // This is not a phase the code knows. Reading the token must throw and not fall back to
        // some default phase.
        f.vault.exec(QStringLiteral("UPDATE vault_capacity_reservations SET phase = 'parked'"));
        QVERIFY_THROWS_EXCEPTION(VaultStateError, waitTask(f.capacity->tokenById(token.reservationId)));
    }

    void admissionOfNewDownloads() {
        ReservationFixture f;
        auto rules = std::make_shared<vault::VaultDirectDownloadAdmission>(f.capacity, f.vault.paths);
        const auto token = f.reserveDirect();
        // A second valid reservation, so that its id can be tried with the first one's folder.
        const auto other = f.reserveDirect(QStringLiteral("cmd-2"));
        const QString inbox = f.vault.paths->reservationInboxDir(token.reservationId);
        const QString ordinary = f.vault.path(QStringLiteral("Downloads"));
        QCOMPARE(vaultRuleOf(rules->validate(std::nullopt, ordinary)), QStringLiteral("admitted"));
        QCOMPARE(vaultRuleOf(rules->validate(token.reservationId, inbox)), QStringLiteral("admitted"));
        // The reservation is good, but the folder lies outside the inbox. The next two checks turn
        // this round: an inbox folder with no reservation, and an inbox folder that belongs to
        // another reservation. Each case has its own code.
        QCOMPARE(vaultRuleOf(rules->validate(token.reservationId, ordinary)),
                 QStringLiteral("vault_reservation_destination_mismatch"));
        QCOMPARE(vaultRuleOf(rules->validate(std::nullopt, inbox)), QStringLiteral("vault_reservation_required"));
        QCOMPARE(vaultRuleOf(rules->validate(other.reservationId, inbox)), QStringLiteral("vault_reservation_path_invalid"));
        // Binding uses the reservation up for new downloads: the same id and folder that were
        // admitted above are now refused.
        f.boundDownload(token);
        QCOMPARE(vaultRuleOf(rules->validate(token.reservationId, inbox)), QStringLiteral("vault_reservation_invalid"));
    }

    void admissionOfBoundDownloads() {
        ReservationFixture f;
        auto rules = std::make_shared<vault::VaultDirectDownloadAdmission>(f.capacity, f.vault.paths);
        const auto token = f.reserveDirect();
        const qint64 id = f.boundDownload(token);
        const QString inbox = f.vault.paths->reservationInboxDir(token.reservationId);
        const qint64 plain = f.vault.insertDownload(f.vault.path(QStringLiteral("Downloads")), QStringLiteral("a.mp4"));
        QVERIFY(waitTask(rules->hasDirectBinding(id)));
        QVERIFY(!waitTask(rules->hasDirectBinding(plain)));
        QCOMPARE(vaultRuleOf(rules->validateBound(id, inbox)), QStringLiteral("admitted"));
        // A download without a reservation is admitted as long as it stays in an ordinary folder;
        // the same download is refused for an inbox folder below.
        QCOMPARE(vaultRuleOf(rules->validateBound(plain, f.vault.path(QStringLiteral("Downloads")))), QStringLiteral("admitted"));
        QCOMPARE(vaultRuleOf(rules->validateBound(id, f.vault.path(QStringLiteral("Downloads")))),
                 QStringLiteral("vault_reservation_destination_mismatch"));
        QCOMPARE(vaultRuleOf(rules->validateBound(plain, inbox)), QStringLiteral("vault_reservation_invalid"));
        // The binding and the folder are unchanged, so the refusal that follows comes from the
        // phase alone.
        waitTask(f.capacity->markDirectCleanupRequired(id, token.reservationId));
        QCOMPARE(vaultRuleOf(rules->validateBound(id, inbox)), QStringLiteral("vault_reservation_invalid"));
    }

    // %1 becomes the download id. For id 7 the names are 7_12345, which counts as its own
    // workspace, 7_123456, refused for its sixth digit, and 97_1, which belongs to download 97.
    // The empty name stands for a download with no workspace.
    void releaseAfterFinalStop_data() {
        QTest::addColumn<QString>("tempName");
        QTest::addColumn<bool>("released");
        QTest::newRow("own workspace") << QStringLiteral("%1_12345") << true;
        QTest::newRow("six digits") << QStringLiteral("%1_123456") << false;
        QTest::newRow("another download's") << QStringLiteral("9%1_1") << false;
        QTest::newRow("none") << QString() << true;
    }
    void releaseAfterFinalStop() {
        QFETCH(QString, tempName);
        QFETCH(bool, released);
        ReservationFixture f;
        const QString workspaces = f.vault.path(QStringLiteral("tmp/korvel_downloads"));
        const VaultDirectDownloadCleanupService cleanup(f.vault.db, f.capacity, f.vault.paths, workspaces);
        const auto token = f.reserveDirect();
        const qint64 id = f.boundDownload(token, QStringLiteral("failed"));
        writeFile(f.vault.paths->reservationInboxDir(token.reservationId) + QStringLiteral("/clip.mp4.part"), "partial");
        QString temp;
        if (!tempName.isEmpty()) {
            // The name can be completed only now, because the id is not known until the download
            // row exists.
            temp = QDir(workspaces).filePath(tempName.arg(id));
            writeFile(temp + QStringLiteral("/fragment"), "x");
            // The cleanup learns of the workspace from this column, so the folder on disk alone
            // would not be enough.
            f.vault.exec(QStringLiteral("UPDATE downloads SET temp_dir_path = ?1 WHERE id = ?2"), {temp, id});
        }
        auto service = std::make_shared<VaultDirectDownloadCleanupService>(cleanup);
        // A workspace name that does not fit makes the answer false and leaves the reservation in
        // cleanupRequired, but the inbox folder is removed in all four data rows.
        QCOMPARE(waitTask(service->releaseAfterFinalStop(id)), released);
        QVERIFY(!QFileInfo::exists(f.vault.paths->reservationInboxDir(token.reservationId)));
        QCOMPARE(f.phaseOf(token.reservationId), released ? QStringLiteral("released") : QStringLiteral("cleanupRequired"));
        if (!temp.isEmpty())
            QCOMPARE(QFileInfo::exists(temp), !released);
        // Nothing is left to release a second time, and a plain download has nothing to release.
        if (released)
            QVERIFY(waitTask(service->releaseAfterFinalStop(id)));
        const qint64 plain = f.vault.insertDownload(f.vault.path(QStringLiteral("Downloads")), QStringLiteral("a.mp4"));
        QVERIFY(waitTask(service->releaseAfterFinalStop(plain)));
    }
};

KORVEL_TEST_CLASS(TstVaultReservations);
#include "tst_vault_reservations.moc"
