#include "features/settings/domain/format_preset.h"
#include "features/vault/domain/vault_download_destination.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;

class TstVaultDestination : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inboxPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("inbox");
        QTest::addColumn<bool>("inside");
        QTest::newRow("a file of a reservation") << "/home/u/Vault/inbox/r1/a.mp4"
                                                 << "/home/u/Vault/inbox" << true;
        QTest::newRow("the inbox itself") << "/home/u/Vault/inbox/"
                                          << "/home/u/Vault/inbox" << true;
        QTest::newRow("a sibling with the same prefix") << "/home/u/Vault/inbox2/a"
                                                        << "/home/u/Vault/inbox" << false;
        QTest::newRow("climbing out") << "/home/u/Vault/inbox/../objects/x"
                                      << "/home/u/Vault/inbox" << false;
        QTest::newRow("POSIX letters keep their case") << "/home/u/VAULT/inbox/r1"
                                                       << "/home/u/Vault/inbox" << false;
        QTest::newRow("Windows: case and slashes") << "C:\\USERS\\U\\VAULT\\INBOX\\R1\\A.MP4"
                                                   << "c:/users/u/vault/inbox" << true;
        QTest::newRow("Windows: another drive") << "D:\\Users\\u\\Vault\\inbox\\r1"
                                                << "c:/users/u/vault/inbox" << false;
    }
    void inboxPaths() {
        QFETCH(QString, path);
        QFETCH(QString, inbox);
        QFETCH(bool, inside);
        QCOMPARE(VaultDownloadDestination::isInboxPath(path, inbox), inside);
    }

    void textLooksLikeAnInbox_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("looks");
        QTest::newRow("Vault/Inbox") << "/data/Vault/Inbox/r1" << true;
        QTest::newRow("upper case, anywhere") << "/x/VAULT/inbox/y" << true;
        QTest::newRow("another drive") << "E:\\backup\\Vault\\Inbox\\a.mp4" << true;
        QTest::newRow("one segment") << "/data/vault-inbox/a" << false;
        QTest::newRow("not adjacent") << "/data/vault/x/inbox" << false;
        QTest::newRow("empty") << "" << false;
    }
    void textLooksLikeAnInbox() {
        QFETCH(QString, path);
        QFETCH(bool, looks);
        QCOMPARE(VaultDownloadDestination::looksLikeInboxPath(path), looks);
    }

    void theMarkerAndPresets() {
        using namespace VaultDownloadDestination;
        const QString marker(kMarker);
        QCOMPARE(normalizeRuntimeOverride(marker), std::nullopt);
        QCOMPARE(normalizeRuntimeOverride(QStringLiteral("/m/clips")),
                 std::optional<QString>(QStringLiteral("/m/clips")));
        QCOMPARE(normalizeRuntimeOverride(std::nullopt), std::nullopt);
        QCOMPARE(forNullablePreset(nullptr), std::nullopt);
        FormatPresetExtended preset;
        preset.saveLocation = QStringLiteral("/m/clips");
        QCOMPARE(forNullablePreset(&preset), preset.saveLocation);
        preset.saveToVault = true;
        QCOMPARE(forNullablePreset(&preset), std::optional<QString>(marker));
        QVERIFY(targetsVault(std::nullopt, marker));
        QVERIFY(targetsVault(QStringLiteral("  "), marker));
        QVERIFY(!targetsVault(QStringLiteral("/m/own"), marker));
        QVERIFY(targetsVault(marker, QStringLiteral("/m/base")));
    }
};

KORVEL_TEST_CLASS(TstVaultDestination);
#include "tst_vault_destination.moc"
