#include "support/test_registry.h"
#include "vault_road.h"

using namespace korvel;
using namespace korvel::test;

// A person imports a settings backup whose active preset saves into the
// vault and starts a download: the vault asks to be set up, the recovery
// file is saved where the save dialog proposes, the download waits in the
// inbox, and it ends in the vault, encrypted, with no plain copy left. The
// next start of the app finds the vault locked; the next download into it
// asks for the passphrase and goes in the same way.
class VaultSetupRoadTest : public VaultRoad {
    Q_OBJECT

private Q_SLOTS:
    void importSetUpDownloadLockAndUnlock() {
        ROAD_STEP(useSeasonedHome());
        ROAD_STEP(writeBackup());
        // The app's own notes go to its output, where the header's is read.
        QProcessEnvironment verbose;
        verbose.insert(QStringLiteral("KORVEL_LOG_VERBOSE"), QStringLiteral("1"));
        ROAD_STEP(startApp({}, verbose));
        ROAD_STEP(waitForHomeScreen());
        ROAD_STEP(importBackup());
        QVERIFY2(QTest::qWaitFor([&] { return backupTaken(); }, roadBound(15000)),
                 qPrintable(QStringLiteral("the backup was not taken: ") +
                            QString::fromUtf8(QJsonDocument(storedValues()).toJson(QJsonDocument::Compact))));
        // The header shows and edits the imported preset (its quality reads
        // Best where the old one read 1080p), not the one it was made with.
        const QString followed = QStringLiteral("preset controls follow the rebuilt active preset ") + kPresetId;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         QFile output(roadLog());
                         return output.open(QIODevice::ReadOnly) && output.readAll().contains(followed.toUtf8());
                     },
                     roadBound(15000)),
                 qPrintable(m_app->logTail()));
        const QImage imported = windowPicture();
        m_display->key(QStringLiteral("ctrl+n"));
        QVERIFY2(QTest::qWaitFor([&] { return windowPicture() != imported && screenSettled(); }, roadBound(15000)),
                 "Ctrl+N brought no home screen");
        saveShot(QStringLiteral("vault-imported"));
        const QString first = m_server.baseUrl() + QStringLiteral("/held/clip.mp4");
        ROAD_STEP(startIntoVault(first));
        // Once the vault is open the transfer waits at its middle until the row is seen in the inbox.
        m_held->hold();
        saveShot(QStringLiteral("vault-setup"));

        // No keyring answers on this desktop: the passphrase is preselected and focused.
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Tab"));
        m_display->type(kPassphrase);
        const QImage secretStep = dialogPicture();
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return dialogPicture() != secretStep && dialogSettled(); }, roadBound(60000)),
                 "the setup showed no recovery step");
        saveShot(QStringLiteral("vault-recovery-step"));
        QVERIFY2(QFileInfo::exists(QDir(vaultFolder()).filePath(QStringLiteral("keystore.json"))),
                 "setup wrote no key store");

        QVERIFY2(clickInDialog(saveRecoveryButton), "the save button opened no dialog");
        saveShot(QStringLiteral("vault-save-dialog"));
        QVERIFY2(clickInDialog(saveDialogSave), "the save dialog took no click");
        QVERIFY2(QTest::qWaitFor([&] { return QFileInfo::exists(recoveryFile()); }, roadBound(15000)),
                 qPrintable(QStringLiteral("no recovery file at ") + recoveryFile()));
        QCOMPARE(vaultModeOf(recoveryFile()), QStringLiteral("600"));
        saveShot(QStringLiteral("vault-recovery-saved"));
        QVERIFY2(clickInDialog(recoveryDoneBox), "the checkbox took no click");
        m_display->click(m_app->at(recoveryOk.x(), recoveryOk.y()));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(15000)), "the setup dialog stayed open");

        // Its transfer held at the middle, the row is bound to a folder of the inbox.
        const auto waitingInTheInbox = [&] {
            const DownloadRow row = findRow(first);
            return m_held->stops() > 0 && row.savePath.startsWith(inboxFolder() + u'/') &&
                   row.status != QStringLiteral("completed");
        };
        QVERIFY2(QTest::qWaitFor(waitingInTheInbox, roadBound(120000)),
                 qPrintable(QStringLiteral("the download did not wait in the inbox:\n") + describe(rows())));
        QCOMPARE(objectFiles().size(), 0);
        QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList());
        m_held->release();
        QVERIFY2(QTest::qWaitFor([&] { return vaultedRows() == 1; }, roadBound(120000)),
                 qPrintable(QStringLiteral("the download never reached the vault:\n") + describe(rows())));
        saveShot(QStringLiteral("vault-first-in"));
        ROAD_STEP(verifyNoPlainCopy());
        for (const QString& folder : {QString(), QStringLiteral("inbox"), QStringLiteral("objects")})
            QCOMPARE(vaultModeOf(QDir(vaultFolder()).filePath(folder)), QStringLiteral("700"));
        QCOMPARE(vaultModeOf(QDir(vaultFolder()).filePath(QStringLiteral("keystore.json"))), QStringLiteral("600"));

        // A new start finds the vault locked: the next download asks for the passphrase first.
        ROAD_STEP(stopApp());
        ROAD_STEP(startApp());
        const QString second = clipUrl(QStringLiteral("second"));
        ROAD_STEP(startIntoVault(second));
        saveShot(QStringLiteral("vault-unlock"));
        QVERIFY2(!submitSecret(QStringLiteral("not the passphrase")).settled.isNull(),
                 "a wrong passphrase changed nothing in the unlock dialog");
        saveShot(QStringLiteral("vault-unlock-wrong"));
        QCOMPARE(objectFiles().size(), 1);
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(60000)), "the unlock dialog stayed open");
        QVERIFY2(QTest::qWaitFor([&] { return vaultedRows() == 2; }, roadBound(120000)),
                 qPrintable(QStringLiteral("the second download never reached the vault:\n") + describe(rows())));
        saveShot(QStringLiteral("vault-second-in"));
        ROAD_STEP(verifyNoPlainCopy());
        ROAD_STEP(stopApp());
        ROAD_STEP(verifyObjectsHoldTheClip(2));
    }
};

KORVEL_TEST_CLASS(VaultSetupRoadTest);

#include "tst_vault_setup_road.moc"
