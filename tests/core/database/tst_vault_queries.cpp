/*
 * Takes vault reservations through one continuous sequence: a refused binding, an accepted one,
 * stripping the download row and resetting the vault. All steps run in a single job on one session
 * and append their outcome to a list of texts, so each step builds on the state left by the one
 * before and the order of the list matters.
 */
#include "database_test_support.h"

#include "core/database/database_errors.h"
#include "core/database/sqlite_connection.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::testing;

class VaultQueryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_temp = std::make_unique<TempDatabase>();
    }
    void cleanup() { m_temp.reset(); }

    void vaultBindStripAndReset()
    {
        const auto result = runDatabaseJob(m_temp->db, [](DatabaseSession& s) {
            QStringList out;
            auto& c = s.connection();
            // The two reservations differ in kind, and only the directDownload one accepts a newly
            // inserted download.
            c.execute(QStringLiteral("INSERT INTO vault_capacity_reservations (id, command_id, vault_item_id, kind) VALUES ('move', 'c1', 'v1', 'existingMove'), ('direct', 'c2', 'v2', 'directDownload')"));
            try {
                // The refusal must also leave no download behind, which the count of 0 after it
                // shows.
                s.insertDownloadAndBindVaultReservation(downloadInsert(QStringLiteral("https://x")), QStringLiteral("move"));
            } catch (const DatabaseStateError& e) {
                out << e.code();
            }
            out << c.scalar(QStringLiteral("SELECT COUNT(*) FROM downloads")).toText();
            const qint64 id = s.insertDownloadAndBindVaultReservation(downloadInsert(QStringLiteral("https://x")), QStringLiteral("direct"));
            // The insert has already bound this reservation, so binding it again changes nothing
            // and gives 0.
            out << QString::number(s.bindVaultCapacityReservation(QStringLiteral("direct"), id));
            s.insertMediaTag(QStringLiteral("media_download_%1").arg(id), QStringLiteral("t"));
            s.stripDownloadRowForVault(id, QStringLiteral("v2"));
            const auto stub = *s.getDownloadById(id);
            // The last value asks for reservations with an empty command list, which gives 0
            // results.
            out << stub.text(QStringLiteral("url")) << stub.text(QStringLiteral("filename")) << stub.text(QStringLiteral("is_vaulted"))
                << QString::number(stub.optText(QStringLiteral("media_item_id")).has_value())
                << c.scalar(QStringLiteral("SELECT COUNT(*) FROM download_tags")).toText()
                << QString::number(s.getVaultCapacityReservationsByCommands({}).size());
            // Only the one id is passed, yet the 'move' reservation, which never got a download,
            // goes as well. The lock row stays, with revision 2 after the whole sequence.
            s.resetVaultState({id});
            out << c.scalar(QStringLiteral("SELECT COUNT(*) FROM downloads")).toText()
                << c.scalar(QStringLiteral("SELECT COUNT(*) FROM vault_capacity_reservations")).toText()
                << c.scalar(QStringLiteral("SELECT revision FROM vault_capacity_locks")).toText();
            return out;
        });
        QCOMPARE(result, (QStringList{"vault_reservation_bind_rejected", "0", "0", "vault://v2", "vaulted", "1", "0", "0", "0", "0", "0", "2"}));
    }

private:
    std::unique_ptr<TempDatabase> m_temp;
};

KORVEL_TEST_CLASS(VaultQueryTest);
#include "tst_vault_queries.moc"
