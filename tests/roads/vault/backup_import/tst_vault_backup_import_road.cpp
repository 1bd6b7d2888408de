#include "support/test_registry.h"
#include "vault_road.h"

using namespace korvel;
using namespace korvel::test;

// Killed with -9 while a settings backup is imported, the next start finds
// each value before or after, and the vault and the other rows untouched.
class VaultBackupImportRoadTest : public VaultRoad {
    Q_OBJECT

private Q_SLOTS:
    // The app is killed with -9 while it imports a backup: before the first
    // value is written, and after the first and the second. The preference
    // file is whole each time, each value the backup brings holds its old
    // value or the backup's, the vault still opens with its passphrase, the
    // unrelated row stays, and the app starts again over what it finds.
    void killedWhileImportingABackup_data() {
        QTest::addColumn<int>("writes");
        QTest::addColumn<bool>("after");
        QTest::newRow("before the first value") << 1 << false;
        QTest::newRow("after the first value") << 1 << true;
        QTest::newRow("after the second value") << 2 << true;
    }
    void killedWhileImportingABackup() {
        QFETCH(int, writes);
        QFETCH(bool, after);
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(setUpVaultBeforeStart(0));
        ROAD_STEP(addUnrelatedRow());
        ROAD_STEP(writeBackup());
        const QJsonObject before = storedValues();
        const QString armedFile = unarmedFile();
        const QString point = QStringLiteral("publish:%1:%2:%3")
                                  .arg(after ? QStringLiteral("after") : QStringLiteral("before"), preferencesFile())
                                  .arg(writes);
        ROAD_STEP(startApp({}, killedAt(point, armedFile)));
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(importBackup([&] { arm(armedFile); }));
        ROAD_STEP(waitForTheKill());

        QFile preferences(preferencesFile());
        QVERIFY(preferences.open(QIODevice::ReadOnly));
        QJsonParseError error{};
        QVERIFY2(QJsonDocument::fromJson(preferences.readAll(), &error).isObject(), qPrintable(error.errorString()));
        const QJsonObject now = storedValues();
        int taken = 0;
        const QJsonObject brought = backupValues();
        for (auto it = brought.constBegin(); it != brought.constEnd(); ++it) {
            QVERIFY2(now.value(it.key()) == it.value() || now.value(it.key()) == before.value(it.key()),
                     qPrintable(it.key() + QStringLiteral(": ") + now.value(it.key()).toVariant().toString()));
            taken += now.value(it.key()) == it.value();
        }
        QCOMPARE(taken, after ? writes : 0);
        QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
        QCOMPARE(unrelatedRows(), 1);

        ROAD_STEP(startApp());
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(stopApp());
        QCOMPARE(unrelatedRows(), 1);
        ROAD_STEP(verifyObjectsHoldTheClip(0));
    }
};

KORVEL_TEST_CLASS(VaultBackupImportRoadTest);

#include "tst_vault_backup_import_road.moc"
