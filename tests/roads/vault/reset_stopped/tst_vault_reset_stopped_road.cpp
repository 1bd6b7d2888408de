#include "support/test_registry.h"
#include "vault_road.h"

using namespace korvel::test;

// A reset of the vault stopped by a file it cannot delete is finished once
// the file can go.
class VaultResetStoppedRoadTest : public VaultRoad {
    Q_OBJECT

private Q_SLOTS:
    // A plain file the reset cannot delete (its folder unwritable, even for
    // root) stops the reset that the start takes up: the start says so in
    // its log, naming the step's code, and leaves the marker, the key store
    // and the rows. Once the folder can be written again, the next start
    // finishes the reset.
    void aResetStoppedAtThePayloadResumesAtTheNextStart() {
        ROAD_STEP(prepareInterruptedReset());
        UnwritableFolder stuck(reservationInbox());
        if (!stuck.held())
            QSKIP("this file system or user cannot make a folder immutable");
        ROAD_STEP(startApp());
        QVERIFY2(waitForLogLine(QRegularExpression(QStringLiteral(
                                    "Vault startup maintenance failed: vault_reset_cleanup_incomplete")),
                                60000),
                 qPrintable(m_app->logTail()));
        ROAD_STEP(stopApp());
        QVERIFY(QFileInfo::exists(resetMarker()));
        QVERIFY(QFileInfo::exists(keyStoreFile()));
        QCOMPARE(vaultRowsLeft(), 1);
        QCOMPARE(objectFiles(), QStringList());
        QVERIFY(QFileInfo::exists(QDir(reservationInbox()).filePath(QStringLiteral("clip.mp4"))));

        stuck.release();
        ROAD_STEP(startApp());
        ROAD_STEP(waitForTheResetDone());
        ROAD_STEP(verifySetupIsAsked());
        ROAD_STEP(stopApp());
    }
};

KORVEL_TEST_CLASS(VaultResetStoppedRoadTest);

#include "tst_vault_reset_stopped_road.moc"
