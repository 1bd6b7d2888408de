/*
 * Checks the decisions around using a kept YouTube read again: whether it is recent and was made
 * with the same client and proxy, whether a read is worth keeping at all, whether its links are
 * signed for an IPv6 address, and which thumbnails to try or drop. The calls are static and get
 * their input, the current time included, as arguments. unusableReason answers with a short
 * reason, or with nothing when the read can be used.
 */
#include "features/download_runtime/domain/runtime/youtube_read_reuse.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;

namespace {

// A fixed moment makes the age an exact offset, so the cases one second either side of the limit
// do not depend on the clock.
const Instant kKeptAt = Instant(Microseconds(1'700'000'000'000'000));

KeptYouTubeRead keptRead(const QString& client = "default,web_embedded", std::optional<QString> proxy = {}) {
    return KeptYouTubeRead{"/tmp/v.info.json", kKeptAt, client, proxy};
}

Json thumbnail(const char* url, bool sized = false) {
    Json json{{"url", url}};
    if (sized) {
        // One size is an integer and the other a floating-point number, so both kinds of JSON
        // number occur in a sized entry.
        json["width"] = 120;
        json["height"] = 90.0;
    }
    return json;
}

} // namespace

class YouTubeReadReuseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void unusableReasons_data() {
        QTest::addColumn<bool>("present");
        QTest::addColumn<qint64>("ageSeconds");
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("keptProxy");
        QTest::addColumn<QString>("wantedProxy");
        QTest::addColumn<QString>("reason");
        const QString client = "default,web_embedded";
        // In these rows "-" means no proxy at all, and an empty reason means the read is usable.
        QTest::newRow("no read") << false << 0LL << client << "-"
                                 << "-"
                                 << "none";
        QTest::newRow("fresh") << true << 1799LL << client << "-"
                               << "-"
                               << "";
        // The limit is inclusive: 1800 seconds still passes and 1801 is expired.
        QTest::newRow("exactly at the limit") << true << 1800LL << client << "-"
                                              << "-"
                                              << "";
        QTest::newRow("stale") << true << 1801LL << client << "-"
                               << "-"
                               << "expired";
        // A read dated after the present counts as expired, so a clock that was set back cannot
        // stretch its life.
        QTest::newRow("from the future") << true << -1LL << client << "-"
                                         << "-"
                                         << "expired";
        // The client list is compared as text, so the same two names in another order are a
        // mismatch.
        QTest::newRow("client order") << true << 10LL << "web_embedded,default"
                                      << "-"
                                      << "-"
                                      << "mismatch";
        QTest::newRow("blank proxy is none") << true << 10LL << client << "  "
                                             << "-"
                                             << "";
        QTest::newRow("proxy against none") << true << 10LL << client << "http://p:8080"
                                            << "-"
                                            << "mismatch";
        QTest::newRow("same proxy") << true << 10LL << client << "http://p:8080"
                                    << "http://p:8080"
                                    << "";
    }
    void unusableReasons() {
        QFETCH(bool, present);
        QFETCH(qint64, ageSeconds);
        QFETCH(QString, client);
        QFETCH(QString, keptProxy);
        QFETCH(QString, wantedProxy);
        QFETCH(QString, reason);
        const auto proxy = [](const QString& text) {
            return text == "-" ? std::nullopt : std::optional<QString>(text);
        };
        // The kept read has the same client in each row; the client column is the one wanted now
        // and goes to unusableReason below.
        const auto read =
            present ? std::optional(keptRead("default,web_embedded", proxy(keptProxy))) : std::nullopt;
        const auto answer = YouTubeReadReuse::unusableReason(
            read, client, kKeptAt + std::chrono::seconds(ageSeconds), proxy(wantedProxy));
        // No reason becomes a null QString, which compares equal to the empty text in the table.
        QCOMPARE(answer.value_or(QString()), reason);
    }

    void worthKeeping() {
        QVERIFY(YouTubeReadReuse::worthKeeping(12, false, std::nullopt));
        // A stream that is over is accepted just like a read without a live status, while the
        // three states in the loop below are refused.
        QVERIFY(YouTubeReadReuse::worthKeeping(12, false, QString("was_live")));
        QVERIFY(!YouTubeReadReuse::worthKeeping(0, false, std::nullopt));
        QVERIFY(!YouTubeReadReuse::worthKeeping(12, true, std::nullopt));
        for (const char* status : {"is_live", "is_upcoming", "post_live"})
            QVERIFY(!YouTubeReadReuse::worthKeeping(12, false, QString(status)));
    }

    void ipv6Signatures_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ipv6");
        QTest::newRow("colons")
            << R"({"url":"https://r1.example/videoplayback?expire=1&ip=2001:db8::1&sig=x"})" << true;
        // The colons of the address may be percent-encoded, with the hex digits in either case.
        QTest::newRow("encoded upper")
            << R"({"url":"https://r1.example/videoplayback?ip=2001%3Adb8%3A%3A1"})" << true;
        QTest::newRow("encoded lower")
            << R"({"url":"https://r1.example/videoplayback?a=1&ip=2001%3adb8%3a%3a1"})" << true;
        QTest::newRow("ipv4") << R"({"url":"https://r1.example/videoplayback?ip=203.0.113.9&x=1"})" << false;
        // The parameter name must match as a whole: "sip=" contains "ip=" and carries an IPv6
        // address, yet it is not the ip parameter.
        QTest::newRow("no ip") << R"({"url":"https://r1.example/videoplayback?sip=2001:db8::1"})" << false;
    }
    void ipv6Signatures() {
        QFETCH(QString, text);
        QFETCH(bool, ipv6);
        QCOMPARE(YouTubeReadReuse::signedForIpv6(text), ipv6);
    }

    void thumbnailCandidates() {
        const Json info{
            {"thumbnails", {thumbnail("A"), thumbnail("B", true), thumbnail("C"), "junk", thumbnail("D")}}};
        // The list is read from its end: D is taken, the entry that is no object is skipped, C is
        // taken, and the sized B ends the walk, so A is not offered although it has no size.
        QCOMPARE(YouTubeReadReuse::thumbnailCandidates(info), QStringList({"D", "C"}));

        // Json::array is spelled out because braces around a single value can be taken for the
        // value itself, depending on the compiler.
        Json many{{"thumbnails", Json::array({thumbnail("sized", true)})}};
        for (int i = 1; i <= 9; ++i)
            many["thumbnails"].push_back(thumbnail(QByteArray::number(i).constData()));
        // Nine unsized entries yield eight candidates, so the cap cuts off "1", the one furthest
        // from the end.
        QCOMPARE(YouTubeReadReuse::thumbnailCandidates(many),
                 QStringList({"9", "8", "7", "6", "5", "4", "3", "2"}));
        QVERIFY(YouTubeReadReuse::thumbnailCandidates(Json{{"thumbnails", "none"}}).isEmpty());
    }

    void removeThumbnails() {
        Json info{{"thumbnail", "D"}, {"thumbnails", {thumbnail("B", true), thumbnail("C"), thumbnail("D")}}};
        // Besides losing its list entry, D was also the main thumbnail, which must then move to
        // the last entry left, C.
        QVERIFY(YouTubeReadReuse::removeThumbnails(info, {"D"}));
        QVERIFY(info["thumbnails"] == Json({thumbnail("B", true), thumbnail("C")}));
        QVERIFY(info["thumbnail"] == "C");

        Json all{{"thumbnail", "D"}, {"thumbnails", {thumbnail("B", true), thumbnail("C"), thumbnail("D")}}};
        const Json before = all;
        // Dropping all three would leave no thumbnail, so the call refuses and info must stay
        // exactly as it was, with no partial removal.
        QVERIFY(!YouTubeReadReuse::removeThumbnails(all, {"B", "C", "D"}));
        QVERIFY(all == before);
        // False also means that nothing was removed, be it for an unknown url or an empty list.
        QVERIFY(!YouTubeReadReuse::removeThumbnails(all, {"Z"}));
        QVERIFY(!YouTubeReadReuse::removeThumbnails(all, {}));
    }
};

KORVEL_TEST_CLASS(YouTubeReadReuseTest);
#include "tst_youtube_read_reuse.moc"
