/*
 * Checks how the ad host list is read from text and from disk. The parse() rows give text, the
 * hosts expected from it and the number of lines rejected; the read() tests cover the shipped list
 * and the files that must give no list at all.
 */
#include "features/browser/data/browser_ad_host_list.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

class BrowserAdHostListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aListReadsItsHostsAndSkipsTheRest_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("hosts");
        QTest::addColumn<int>("rejected");
        // Hosts are stored in lower case and without a trailing dot: "Track.Example." becomes
        // "track.example".
        QTest::newRow("plain") << "ads.example\nTrack.Example.\n"_ba
                               << QStringList{u"ads.example"_s, u"track.example"_s} << 0;
        QTest::newRow("hosts file") << "# a list\r\n127.0.0.1 localhost\r\n0.0.0.0 0.0.0.0\r\n"
                                       "0.0.0.0\tads.example # inline\r\n::1 ip6-localhost.example\r\n"_ba
                                    << QStringList{u"ads.example"_s, u"ip6-localhost.example"_s} << 0;
        QTest::newRow("bad lines") << "ads.example\nnot a host\nhttp://x.example/\n1.2.3.4 a.example\n"
                                      "nodot\n\xff\xfe.example\n\n   \n"_ba
                                   << QStringList{u"ads.example"_s} << 5;
        QTest::newRow("empty") << QByteArray() << QStringList{} << 0;
    }
    void aListReadsItsHostsAndSkipsTheRest() {
        QFETCH(QByteArray, text);
        QFETCH(QStringList, hosts);
        QFETCH(int, rejected);
        const BrowserAdHostList list = BrowserAdHostList::parse(text);
        QStringList read = list.hosts.values();
        // The set has no fixed order, so the rows list their hosts sorted.
        read.sort();
        QCOMPARE(read, hosts);
        QCOMPARE(list.rejectedLines, rejected);
    }

    // The shipped list is there and every line of it names a host.
    void theShippedListReads() {
        const std::optional<BrowserAdHostList> list =
            BrowserAdHostList::read(QString::fromLatin1(BrowserAdHostList::bundledPath));
        QVERIFY(list);
        QVERIFY(list->hosts.contains(u"doubleclick.net"_s));
        QCOMPARE(list->rejectedLines, 0);
    }

    // A missing file and one too large to be a list read as no list.
    void aMissingOrHugeFileIsNoList() {
        QTemporaryDir folder;
        QVERIFY(!BrowserAdHostList::read(folder.filePath(u"missing.txt"_s)));
        QFile huge(folder.filePath(u"huge.txt"_s));
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit, set by size alone without writing any content.
        QVERIFY(huge.resize(BrowserAdHostList::maxBytes + 1));
        huge.close();
        QVERIFY(!BrowserAdHostList::read(huge.fileName()));
    }
};

KORVEL_TEST_CLASS(BrowserAdHostListTest);

#include "tst_browser_ad_host_list.moc"
