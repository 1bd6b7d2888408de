/*
 * Serves one clip to the vault roads and holds the check that kills the app while a download moves
 * into the vault. killWhileMovingIn starts the app twice on the same home: the first run dies at
 * the chosen point, the second unlocks the vault and must end with both the killed clip and a new
 * one inside. The database and the folders are read between the two runs, while no app is there to
 * change them, and again after the second has stopped.
 */
#include "vault_road.h"

namespace korvel::test {

void VaultRoad::initTestCase() {
    ROAD_STEP(prepareSuite());
    m_clip = makeClip(m_work.filePath(QStringLiteral("clip.mp4")), 5);
    QVERIFY2(!m_clip.isEmpty(), "ffmpeg could not make the clip");
    // Registered first, so that it wins over the route of every other clip.
    m_held = HeldRoute::serve(m_server, "/held/clip.mp4", std::make_shared<const std::string>(m_clip.toStdString()));
    serveClip("/([a-z0-9-]+)/clip.mp4", m_clip);
    m_server.start();
}

// Lets a transfer held at its middle go before the road is finished, so that it does not stay
// waiting. m_held is null when initTestCase stopped before serving it.
void VaultRoad::cleanup() {
    if (m_held)
        m_held->release();
    finishRoad();
}

void VaultRoad::killWhileMovingIn(QString point, bool committed) {
    ROAD_STEP(useVaultPresetHome());
    ROAD_STEP(setUpVaultBeforeStart(0));
    // A point may name the objects folder as {objects}; the slash is added here, so "{objects}x"
    // becomes ".../Vault/objects/x".
    point.replace(QStringLiteral("{objects}"), QDir(vaultFolder()).filePath(QStringLiteral("objects")) + u'/');
    const QString armedFile = unarmedFile();
    ROAD_STEP(startApp({}, killedAt(point, armedFile)));
    const QString killed = clipUrl(QStringLiteral("killed"));
    ROAD_STEP(startIntoVault(killed));
    // The switch counts from the unlock on.
    ROAD_STEP(arm(armedFile));
    m_display->type(kPassphrase);
    m_display->key(QStringLiteral("Return"));
    ROAD_STEP(waitForTheKill());

    QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
    QCOMPARE(committedRows(), committed ? 1 : 0);
    QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList());
    QCOMPARE(RoadHome::filesIn(inboxFolder()).size(), 1);

    ROAD_STEP(startApp());
    const QString next = clipUrl(QStringLiteral("next"));
    ROAD_STEP(startIntoVault(next));
    m_display->type(kPassphrase);
    m_display->key(QStringLiteral("Return"));
    QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(60000)), "the unlock dialog stayed open");
    // Two rows: the killed download, taken up again after the unlock, and the one just started.
    QVERIFY2(QTest::qWaitFor([&] { return vaultedRows() == 2; }, roadBound(120000)),
             qPrintable(QStringLiteral("the downloads never both reached the vault:\n") + describe(rows())));
    QCOMPARE(RoadHome::filesIn(m_home->downloads()), QStringList());
    if (committed) {
        // A move removes its plain copy just after its commit, so the
        // next clip's copy can still be there when its row reads vaulted;
        // the killed clip's copy stays.
        QVERIFY2(QTest::qWaitFor([&] { return RoadHome::filesIn(inboxFolder()).size() == 1; }, roadBound(15000)),
                 qPrintable(QStringLiteral("the inbox holds: ") + RoadHome::filesIn(inboxFolder()).join(u", ")));
        const auto marked = [&] {
            return countRows(m_home->databaseFile(),
                             "SELECT COUNT(*) FROM vault_items WHERE status = 'publicCopyDeleteFailed'");
        };
        QVERIFY2(QTest::qWaitFor([&] { return marked() == 1; }, roadBound(15000)),
                 qPrintable(QStringLiteral("items marked as keeping a plain copy: %1").arg(marked())));
    } else {
        ROAD_STEP(verifyNoPlainCopy());
    }
    // The app is stopped first, so that it writes nothing to tmp, the database or the objects
    // while they are checked.
    ROAD_STEP(stopApp());
    QCOMPARE(RoadHome::filesIn(QDir(vaultFolder()).filePath(QStringLiteral("tmp"))), QStringList());
    QCOMPARE(integrityOf(m_home->databaseFile()), QStringLiteral("ok"));
    ROAD_STEP(verifyObjectsHoldTheClip(2));
}

} // namespace korvel::test
