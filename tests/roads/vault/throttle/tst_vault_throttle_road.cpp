#include "support/test_registry.h"
#include "vault_road.h"

using namespace korvel;
using namespace korvel::test;

// Wrong secrets typed into the unlock dialog, up to the throttle's wait.
class VaultThrottleRoadTest : public VaultRoad {
    Q_OBJECT

private Q_SLOTS:
    // Six wrong secrets stand counted, with no time of the last: the next
    // wrong one is counted and makes the vault wait 30 s, a try in that
    // time is refused unread and says so, and after it the passphrase opens
    // the vault, clears the count, and the download that asked goes in.
    void wrongSecretsThenTheThrottle() {
        ROAD_STEP(useVaultPresetHome());
        ROAD_STEP(setUpVaultBeforeStart(6));
        ROAD_STEP(startApp());
        const QString url = clipUrl(QStringLiteral("throttled"));
        ROAD_STEP(startIntoVault(url));
        const QImage wrong = submitSecret(QStringLiteral("not the passphrase")).settled;
        QVERIFY2(QTest::qWaitFor([&] { return failedAttempts() == 7; }, roadBound(60000)),
                 "the wrong secret was not counted");
        const qint64 last = keyStore().value(QStringLiteral("lastFailedAtMs")).toVariant().toLongLong();
        QVERIFY(last > 0);
        // The try is the key's press; the dialog may take a while to settle after it.
        const Submitted again = submitSecret(QStringLiteral("another wrong one"));
        QVERIFY2(
            again.pressedAtMs < last + 30000,
            qPrintable(QStringLiteral("the try came %1 ms after the wrong secret, past the throttle's wait")
                           .arg(again.pressedAtMs - last)));
        const QImage throttled = again.settled;
        QVERIFY2(!throttled.isNull() && throttled != wrong, "a try too soon showed no throttle message");
        saveShot(QStringLiteral("vault-unlock-throttled"));
        QCOMPARE(failedAttempts(), 7);
        QCOMPARE(objectFiles().size(), 0);

        QVERIFY(QTest::qWaitFor([&] { return QDateTime::currentMSecsSinceEpoch() > last + 31000; },
                                roadBound(40000)));
        m_display->type(kPassphrase);
        m_display->key(QStringLiteral("Return"));
        QVERIFY2(QTest::qWaitFor([&] { return !modalShowing(); }, roadBound(60000)), "the unlock dialog stayed open");
        QCOMPARE(failedAttempts(), 0);
        QVERIFY2(QTest::qWaitFor([&] { return vaultedRows() == 1; }, roadBound(120000)),
                 qPrintable(QStringLiteral("the download never reached the vault:\n") + describe(rows())));
        ROAD_STEP(verifyNoPlainCopy());
        ROAD_STEP(stopApp());
        ROAD_STEP(verifyObjectsHoldTheClip(1));
    }
};

KORVEL_TEST_CLASS(VaultThrottleRoadTest);

#include "tst_vault_throttle_road.moc"
