#include "support/test_registry.h"
#include "vault_road.h"

using namespace korvel;
using namespace korvel::test;

// A reset of the vault stopped by a kill -9 is finished at the next start.
class VaultResetRoadTest : public VaultRoad {
    Q_OBJECT

private Q_SLOTS:
    // A reset is taken up at the start, as the marker its first step wrote
    // asks, and the app is killed with -9 in it: once the payload is gone
    // but before the tables are reset, and inside the one transaction that
    // resets them. The tables are as before the reset each time and the
    // marker stays; the next start runs the reset again to its end: setup is
    // required, and the unrelated row stays.
    void killedWhileAResetRuns_data() {
        QTest::addColumn<QString>("point");
        QTest::newRow("the payload gone") << QStringLiteral("sql:before:DELETE FROM \"vault_operations\" WHERE 1 = 1:1");
        QTest::newRow("the tables half reset") << QStringLiteral("sql:after:DELETE FROM \"vault_items\" WHERE 1 = 1:1");
    }
    void killedWhileAResetRuns() {
        QFETCH(QString, point);
        ROAD_STEP(prepareInterruptedReset());
        const QString armedFile = unarmedFile();
        ROAD_STEP(arm(armedFile));
        ROAD_STEP(startUntilKilled(killedAt(point, armedFile)));

        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
        QVERIFY(QFileInfo::exists(resetMarker()));
        QVERIFY(QFileInfo::exists(keyStoreFile()));
        QCOMPARE(vaultRowsLeft(), 1);
        QCOMPARE(unrelatedRows(), 1);
        QCOMPARE(objectFiles(), QStringList());

        ROAD_STEP(startApp());
        ROAD_STEP(waitForTheResetDone());
        ROAD_STEP(verifySetupIsAsked());
        ROAD_STEP(stopApp());
        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
    }

    // A download into the inbox that completed and one that failed, each in
    // its own inbox folder as an earlier run ended them, do not hold the
    // reset up: both had stopped already, so the start's reset goes through
    // and takes their rows with the vault.
    void aResetPassesAFinishedAndAFailedInboxRow() {
        ROAD_STEP(prepareInterruptedReset());
        const QString failedInbox = QDir(inboxFolder()).filePath(QStringLiteral("3b241101-e2bb-4255-8caf-4136c566a962"));
        const QList<std::pair<QString, QString>> ended{{QStringLiteral("completed"), reservationInbox()},
                                                       {QStringLiteral("failed"), failedInbox}};
        for (const auto& [status, folder] : ended) {
            const QString sql = QStringLiteral("INSERT INTO downloads (url, filename, save_path, status) VALUES "
                                               "('%1', 'clip.mp4', '%2', '%3')")
                                    .arg(clipUrl(status), folder, status);
            QVERIFY(changeRows(m_home->databaseFile(), sql.toUtf8()));
        }
        QCOMPARE(inboxRows(), 2);

        ROAD_STEP(startApp());
        ROAD_STEP(waitForTheResetDone());
        QCOMPARE(inboxRows(), 0);
        saveShot(QStringLiteral("vault-reset-past-finished-rows"));
        ROAD_STEP(verifySetupIsAsked());
        ROAD_STEP(stopApp());
    }

private:
    qint64 inboxRows() const {
        return countRows(m_home->databaseFile(), "SELECT COUNT(*) FROM downloads WHERE save_path LIKE '%/inbox/%'");
    }
};

KORVEL_TEST_CLASS(VaultResetRoadTest);

#include "tst_vault_reset_road.moc"
