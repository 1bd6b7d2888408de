/*
 * Runs the vault SQL helpers against a temporary database and compares what they leave in the
 * tables. The statements run inside a job given to runDatabaseJob, which hands back plain values,
 * and the checks follow outside it: a failing QCOMPARE does a bare return, which a lambda with a
 * return value cannot contain.
 */
#include "database_test_support.h"

#include "core/database/database_errors.h"
#include "core/database/sqlite_connection.h"
#include "features/download_runtime/data/download_store/download_queries.h"
#include "features/vault/data/vault_queries.h"
#include "features/download_runtime/data/download_store/vault_capacity_queries.h"
#include "support/test_registry.h"
#include "features/download_runtime/data/download_store/media_queries.h"

#include <QTest>
#include <sqlite3.h>

using namespace korvel;
using namespace korvel::testing;

class VaultQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls init and cleanup around each test function, and around each data row, so no
    // run sees rows written by another.
    void init()
    {
        m_temp = std::make_unique<TempDatabase>();
    }
    void cleanup() { m_temp.reset(); }

    // Each step appends strings to one list, so the order of the << calls must match the expected
    // list: three claims, two binds and a late claim, six values after the strip, then three after
    // the reset.
    void claimBindStripAndReset()
    {
        const auto result = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            QStringList out;
            auto& c = s.connection();
            c.execute(QStringLiteral("INSERT INTO vault_capacity_reservations (id, command_id, vault_item_id, kind) VALUES ('move', 'c1', 'v1', 'existingMove'), ('direct', 'c2', 'v2', 'directDownload')"));
            // Turns a refusal into its code so that it can join the list. Exceptions other than
            // DatabaseStateError still leave the job.
            const auto claimCode = [&](const QString& reservationId) {
                try {
                    VaultCapacitySql::claimDirectDownloadReservation(s, reservationId);
                    return QStringLiteral("claimed");
                } catch (const DatabaseStateError& e) {
                    return e.code();
                }
            };
            // A reservation of the wrong kind and one that does not exist are refused with the
            // same code; only the direct one can be claimed.
            out << claimCode(QStringLiteral("move")) << claimCode(QStringLiteral("missing")) << claimCode(QStringLiteral("direct"));
            const qint64 id = DownloadSql::insertDownload(s, downloadInsert(QStringLiteral("https://x")));
            // The first bind reports 1 and the repeat 0, although the download id is the same.
            // Once bound, the reservation can no longer be claimed either.
            out << QString::number(VaultCapacitySql::bindVaultCapacityReservation(s, QStringLiteral("direct"), id))
                << QString::number(VaultCapacitySql::bindVaultCapacityReservation(s, QStringLiteral("direct"), id)) << claimCode(QStringLiteral("direct"));
            // Added before the strip so that the zero count of download_tags after it has
            // something to prove.
            MediaSql::insertMediaTag(s, QStringLiteral("media_download_%1").arg(id), QStringLiteral("t"));
            VaultSql::stripDownloadRowForVault(s, id, QStringLiteral("v2"));
            const auto stub = *DownloadSql::getDownloadById(s, id);
            // The stripped row stays as a stub: its url names the vault item, its filename is a
            // fixed word and its media_item_id is null. The last value shows that an empty command
            // list finds no reservations.
            out << stub.text(QStringLiteral("url")) << stub.text(QStringLiteral("filename")) << stub.text(QStringLiteral("is_vaulted"))
                << QString::number(stub.optText(QStringLiteral("media_item_id")).has_value())
                << c.scalar(QStringLiteral("SELECT COUNT(*) FROM download_tags")).toText()
                << QString::number(VaultCapacitySql::getVaultCapacityReservationsByCommands(s, {}).size());
            VaultSql::resetVaultState(s, {id});
            // The reset empties both tables but keeps the lock row, whose revision has reached 5
            // by now.
            out << c.scalar(QStringLiteral("SELECT COUNT(*) FROM downloads")).toText()
                << c.scalar(QStringLiteral("SELECT COUNT(*) FROM vault_capacity_reservations")).toText()
                << c.scalar(QStringLiteral("SELECT revision FROM vault_capacity_locks")).toText();
            return out;
        });
        QCOMPARE(result, (QStringList{"vault_reservation_bind_rejected", "vault_reservation_bind_rejected", "claimed", "1", "0",
                                      "vault_reservation_bind_rejected", "vault://v2", "vaulted", "1", "0", "0", "0", "0", "0", "5"}));
    }

    void resetBindsAnyNumberOfIds()
    {
        const auto left = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            QList<qint64> ids;
            for (int i = 0; i < 1000; ++i)
                ids << s.connection().insert(QStringLiteral("INSERT INTO downloads (url, filename, save_path, status) VALUES ('u', 'f', '/', 'completed')"));
            // Repeats the first id, which makes 1001 entries for 1000 rows, so a duplicate must
            // not upset the reset.
            ids << ids.front();
            // A low limit shows that no statement binds the whole list at once.
            sqlite3_limit(s.connection().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 450);
            VaultSql::resetVaultState(s, ids);
            // The limit belongs to the connection, not to a statement, so it is raised again
            // before the connection is used further.
            sqlite3_limit(s.connection().handle(), SQLITE_LIMIT_VARIABLE_NUMBER, 32766);
            return s.connection().scalar(QStringLiteral("SELECT COUNT(*) FROM downloads")).toInt();
        });
        QCOMPARE(left, 0);
    }

    void clearingRecurrenceReleasesBlockedReservation_data()
    {
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QString>("phase");
        QTest::newRow("cleared") << true << "reserved";
        QTest::newRow("kept") << false << "policyBlocked";
    }

    void clearingRecurrenceReleasesBlockedReservation()
    {
        QFETCH(bool, cleared);
        QFETCH(QString, phase);
        const auto result = runDatabaseJob(m_temp->db, [=](DatabaseSession& s) {
            const qint64 id = DownloadSql::insertDownload(s, downloadInsert(QStringLiteral("https://x")));
            // Both rows start blocked, but only 'r' is bound to the download. A release that
            // ignored the download id would show up in 'o'.
            s.connection().execute(QStringLiteral("INSERT INTO vault_capacity_reservations (id, command_id, vault_item_id, kind, phase, download_id) VALUES ('r', 'c', 'v', 'existingMove', 'policyBlocked', ?1), ('o', 'c2', 'v2', 'existingMove', 'policyBlocked', NULL)"), {id});
            VaultCapacitySql::recurrenceRuleChanged(s, id, cleared);
            return QStringList{s.connection().scalar(QStringLiteral("SELECT phase FROM vault_capacity_reservations WHERE id = 'r'")).toText(),
                               s.connection().scalar(QStringLiteral("SELECT phase FROM vault_capacity_reservations WHERE id = 'o'")).toText(),
                               s.connection().scalar(QStringLiteral("SELECT revision FROM vault_capacity_locks")).toText()};
        });
        // The revision is 1 in both data rows, so it goes up even when the rule was kept and no
        // phase changed.
        QCOMPARE(result, (QStringList{phase, "policyBlocked", "1"}));
    }

private:
    // Owns the database of the current test; null between cleanup and the next init.
    std::unique_ptr<TempDatabase> m_temp;
};

KORVEL_TEST_CLASS(VaultQueryTest);
#include "tst_vault_queries.moc"
