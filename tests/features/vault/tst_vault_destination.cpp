/*
 * Checks, as tables of plain texts, how a download's destination is told apart: whether a path
 * lies in a given inbox, whether a path merely looks like one, and whether a start goes into the
 * vault or to a folder. Nothing touches the disk, so each result comes from the text alone. The
 * last two tests cover the marker, the special text that sends a start into the vault.
 */
#include "features/media_types/domain/vault_download_paths.h"
#include "support/test_registry.h"

#include <QTest>
#include <optional>

using namespace korvel;

// Test columns and QFETCH carry their values through Qt's meta-type system, which is how the
// optional texts below travel from a data function to its test.
Q_DECLARE_METATYPE(std::optional<QString>)

class TstVaultDestination : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inboxPaths_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("inbox");
        QTest::addColumn<bool>("inside");
        QTest::newRow("a file of a reservation") << "/home/u/Vault/inbox/r1/a.mp4"
                                                 << "/home/u/Vault/inbox" << true;
        // The inbox counts as inside itself, and the trailing slash on one side makes no
        // difference.
        QTest::newRow("the inbox itself") << "/home/u/Vault/inbox/"
                                          << "/home/u/Vault/inbox" << true;
        // A bare prefix comparison would accept this one, as "inbox2" begins with "inbox"; the
        // match has to end at a segment boundary.
        QTest::newRow("a sibling with the same prefix") << "/home/u/Vault/inbox2/a"
                                                        << "/home/u/Vault/inbox" << false;
        // The ".." is resolved before comparing: the path becomes /home/u/Vault/objects/x, which
        // is outside although its raw text starts with the inbox.
        QTest::newRow("climbing out") << "/home/u/Vault/inbox/../objects/x"
                                      << "/home/u/Vault/inbox" << false;
        QTest::newRow("POSIX letters keep their case") << "/home/u/VAULT/inbox/r1"
                                                       << "/home/u/Vault/inbox" << false;
        // With a drive letter, case and slash direction are ignored: the path folds to
        // c:/users/u/vault/inbox/r1/a.mp4, below the inbox.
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

    // No inbox is given here, so the text has to show a "vault" segment directly followed by an
    // "inbox" segment, in any case and with either slash.
    void textLooksLikeAnInbox_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("looks");
        QTest::newRow("Vault/Inbox") << "/data/Vault/Inbox/r1" << true;
        QTest::newRow("upper case, anywhere") << "/x/VAULT/inbox/y" << true;
        QTest::newRow("another drive") << "E:\\backup\\Vault\\Inbox\\a.mp4" << true;
        // Both words are present, but inside a single segment, so a search for the words alone
        // would be wrong.
        QTest::newRow("one segment") << "/data/vault-inbox/a" << false;
        QTest::newRow("not adjacent") << "/data/vault/x/inbox" << false;
        QTest::newRow("empty") << "" << false;
    }
    void textLooksLikeAnInbox() {
        QFETCH(QString, path);
        QFETCH(bool, looks);
        QCOMPARE(VaultDownloadDestination::looksLikeInboxPath(path), looks);
    }

    // A start's destination as its later steps read it: the texts without
    // the marker, and whether the start goes into the vault.
    void aStartsDestination_data() {
        using Text = std::optional<QString>;
        // The first two columns go in, the start's own override and the base path; the other three
        // are the expected result.
        QTest::addColumn<Text>("own");
        QTest::addColumn<Text>("base");
        QTest::addColumn<Text>("ownLocation");
        QTest::addColumn<Text>("basePath");
        QTest::addColumn<bool>("intoVault");
        const Text marker = QString(VaultDownloadDestination::kMarker);
        const Text clips = QStringLiteral("/home/u/Downloads/clips");
        const Text downloads = QStringLiteral("/home/u/Downloads");
        const Text inbox = QStringLiteral("/home/u/.local/share/korvel/Vault/inbox/r1");
        QTest::newRow("the user's folder") << clips << downloads << clips << downloads << false;
        QTest::newRow("the user's folder over a vault base path")
            << clips << marker << clips << Text() << false;
        // The marker is dropped from the own location and survives as the flag, while the base
        // path is still reported.
        QTest::newRow("the vault marker") << marker << downloads << Text() << downloads << true;
        QTest::newRow("the marker with spaces")
            << Text(QStringLiteral("  vault://downloads ")) << Text() << Text() << Text() << true;
        // A real inbox folder does not send a start into the vault; the marker does that.
        QTest::newRow("an inbox path is only a path") << inbox << Text() << inbox << Text() << false;
        QTest::newRow("an empty override with a vault base path")
            << Text(QString()) << marker << Text() << Text() << true;
        // A blank override counts as none, so the base path decides, here an ordinary folder.
        QTest::newRow("a blank override with the user's base path")
            << Text(QStringLiteral("  ")) << downloads << Text() << downloads << false;
        QTest::newRow("a relative path stays as given")
            << Text(QStringLiteral("clips")) << Text() << Text(QStringLiteral("clips")) << Text() << false;
        QTest::newRow("nothing") << Text() << Text() << Text() << Text() << false;
    }
    void aStartsDestination() {
        using Text = std::optional<QString>;
        QFETCH(Text, own);
        QFETCH(Text, base);
        QFETCH(Text, ownLocation);
        QFETCH(Text, basePath);
        QFETCH(bool, intoVault);
        const StartDestination destination = VaultDownloadDestination::forStart(own, base);
        // An absent optional and one holding an empty text compare unequal, so an expected Text()
        // demands that no value is left at all.
        QCOMPARE(destination.ownLocation, ownLocation);
        QCOMPARE(destination.basePath, basePath);
        QCOMPARE(destination.intoVault, intoVault);
    }

    void theMarker() {
        using namespace VaultDownloadDestination;
        const QString marker(kMarker);
        QCOMPARE(normalizeRuntimeOverride(marker), std::nullopt);
        QCOMPARE(normalizeRuntimeOverride(QStringLiteral("/m/clips")),
                 std::optional<QString>(QStringLiteral("/m/clips")));
        QCOMPARE(normalizeRuntimeOverride(std::nullopt), std::nullopt);
        // The base path has a say when the override is absent or blank; otherwise the override
        // wins in both directions, as the last two checks show.
        QVERIFY(targetsVault(std::nullopt, marker));
        QVERIFY(targetsVault(QStringLiteral("  "), marker));
        QVERIFY(!targetsVault(QStringLiteral("/m/own"), marker));
        QVERIFY(targetsVault(marker, QStringLiteral("/m/base")));
    }
};

KORVEL_TEST_CLASS(TstVaultDestination);
#include "tst_vault_destination.moc"
