/*
 * Tests two small text-driven helpers: a registry that remembers for a limited time which
 * browser's cookies served an extraction, and a parser that pulls protocol and HTTP status out of
 * error messages. The registry tests drive time through a ManualClock shared with the registry, so
 * expiry can be checked to the microsecond without waiting. The parser tests are a table in which
 * absent results are written as an empty string or -1.
 */
#include "features/download_runtime/domain/runtime/extraction_browser_cookie_source_registry.h"
#include "features/ytdlp/domain/telemetry_metadata_keys.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;
using korvel::test::ManualClock;

class CookieSourcesAndTelemetryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // An entry lives up to and including 900 s. URL and browser are trimmed and the fragment is
    // dropped from the key, so "#t=1" and "#other" reach the same entry.
    void browserIsRememberedFor900Seconds() {
        const auto clock = std::make_shared<ManualClock>();
        ExtractionBrowserCookieSourceRegistry registry(clock);
        registry.remember(" https://www.youtube.com/watch?v=a#t=1 ", QString(" chrome "));
        QCOMPARE(registry.lookup("https://www.youtube.com/watch?v=a#other"), "chrome");
        clock->advance(900s);
        QCOMPARE(registry.lookup("https://www.youtube.com/watch?v=a"), "chrome");
        clock->advance(1us);
        QCOMPARE(registry.lookup("https://www.youtube.com/watch?v=a"), std::nullopt);
        // Once the expired lookup has failed, the entry no longer counts towards the size either.
        QCOMPARE(registry.size(), 0);

        registry.remember("https://v.example/2", QString("chrome"));
        // A clock set back makes the entry's age negative, and such an entry is refused rather
        // than kept alive for longer.
        clock->advance(-1s);
        QCOMPARE(registry.lookup("https://v.example/2"), std::nullopt);
    }

    void aLaterExtractionWithoutBrowserForgets() {
        const auto clock = std::make_shared<ManualClock>();
        ExtractionBrowserCookieSourceRegistry registry(clock);
        // A missing browser and a blank one both erase what was stored before; they do not leave
        // the older value standing.
        for (const auto& browser : {std::optional<QString>(), std::optional<QString>("   ")}) {
            registry.remember("https://v.example/1", QString("firefox"));
            registry.remember("https://v.example/1", browser);
            QCOMPARE(registry.lookup("https://v.example/1"), std::nullopt);
        }
        // A blank URL gives no usable key, so nothing is stored.
        registry.remember("   ", QString("firefox"));
        QCOMPARE(registry.size(), 0);
    }

    void keys() {
        // Without a scheme or host the text is only trimmed and keeps its "#x". The fragment is
        // cut just for the full URL below, whose query stays because it can name the video.
        QCOMPARE(ExtractionBrowserCookieSourceRegistry::keyFor(" example.com/watch#x "),
                 "example.com/watch#x");
        QCOMPARE(ExtractionBrowserCookieSourceRegistry::keyFor("/videos/1"), "/videos/1");
        QCOMPARE(ExtractionBrowserCookieSourceRegistry::keyFor("https://a.example/p?q=1#f"),
                 "https://a.example/p?q=1");
    }

    void registryIsBoundedAndSwept() {
        const auto clock = std::make_shared<ManualClock>();
        ExtractionBrowserCookieSourceRegistry registry(clock);
        registry.remember("https://old.example/", QString("edge"));
        // One second past the lifetime, so storing the next entry must leave it as the only one.
        clock->advance(901s);
        registry.remember("https://new.example/", QString("edge"));
        QCOMPARE(registry.size(), 1);
        // The clock stands still in this loop, so these entries are equally old and age alone
        // can't decide which go. The first ones stored must leave, and the highest index, capacity
        // + 4, must remain.
        for (int i = 0; i < ExtractionBrowserCookieSourceRegistry::capacity + 5; ++i)
            registry.remember(QString("https://v.example/%1").arg(i), QString("chrome"));
        QCOMPARE(registry.size(), ExtractionBrowserCookieSourceRegistry::capacity);
        QCOMPARE(registry.lookup("https://v.example/0"), std::nullopt);
        QCOMPARE(
            registry.lookup(
                QString("https://v.example/%1").arg(ExtractionBrowserCookieSourceRegistry::capacity + 4)),
            "chrome");
    }

    void telemetryKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<int>("status");
        QTest::newRow("http error") << "ERROR: HTTP Error 403: Forbidden"
                                    << "http" << 403;
        QTest::newRow("status token") << "failed with http_404_not_found"
                                      << "http" << 404;
        QTest::newRow("https status") << "https://x.example: status code 502"
                                      << "https" << 502;
        // The more specific protocol wins over the "HTTP" that also stands in the text.
        QTest::newRow("native hls") << "Error in m3u8_native fragment (HTTP Error 410)"
                                    << "m3u8_native" << 410;
        // The playlist extension outranks the https scheme of the same address, and no status is
        // invented when none is given.
        QTest::newRow("hls") << "could not read https://h.example/index.m3u8"
                             << "m3u8" << -1;
        QTest::newRow("dash") << "Got error in dash segment 4"
                              << "http_dash_segments" << -1;
        QTest::newRow("rtmp") << "rtmp://live.example/app failed"
                              << "rtmp" << -1;
        QTest::newRow("rtsp") << "RTSP stream ended"
                              << "rtsp" << -1;
        QTest::newRow("nothing") << "Unable to extract video data"
                                 << "" << -1;
    }
    void telemetryKeys() {
        QFETCH(QString, text);
        QFETCH(QString, protocol);
        QFETCH(int, status);
        // The fallbacks match the table's markers, so an absent protocol and an empty one look the
        // same to this test.
        QCOMPARE(TelemetryMetadataKeys::extractFormatProtocol(text).value_or(QString()), protocol);
        QCOMPARE(TelemetryMetadataKeys::extractHttpStatusCode(text).value_or(-1), status);
    }
};

KORVEL_TEST_CLASS(CookieSourcesAndTelemetryTest);
#include "tst_cookie_sources_and_telemetry.moc"
