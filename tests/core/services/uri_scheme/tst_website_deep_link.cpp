#include "core/services/uri_scheme/download_deep_link_dispatcher.h"
#include "core/services/uri_scheme/recent_website_download_deep_link_guard.h"
#include "core/services/uri_scheme/website_download_deep_link.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

// Lets the enum travel through Qt's meta-type system, which addColumn, the row operator and QFETCH
// use to store and fetch values.
Q_DECLARE_METATYPE(WebsiteDownloadQualityMode)

namespace {

// Parses without the dispatcher, so no guard can drop a link and the same one may be parsed
// repeatedly.
WebsiteDownloadDeepLinkRequest requestOf(const QString& link)
{
    return WebsiteDownloadDeepLinkRequest::fromUri(Uri::parse(link));
}

} // namespace

class WebsiteDeepLinkTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QTest runs a slot ending in _data first and then calls the slot of the same name once per
    // row. The values in a row must match the columns in order and type.
    void qualityTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<WebsiteDownloadQualityMode>("mode");
        QTest::addColumn<int>("height");
        QTest::addColumn<QString>("requested");
        const auto def = WebsiteDownloadQualityMode::appDefault;
        const auto best = WebsiteDownloadQualityMode::bestAvailable;
        const auto res = WebsiteDownloadQualityMode::resolution;
        const auto none = WebsiteDownloadQualityMode::unsupported;
        // Only the outer spaces go: the requested text keeps its inner space and its capitals.
        QTest::newRow("best with spaces") << "  Best Available " << best << 0 << "Best Available";
        QTest::newRow("1080p") << "1080p" << res << 1080 << "1080p";
        // The height is found inside a longer token, while the requested text stays whole.
        QTest::newRow("video_720p_webm") << "video_720p_webm" << res << 720 << "video_720p_webm";
        // The K names stand for line counts, not thousands: 4K gives 2160 and 8k gives 4320, in
        // either letter case.
        QTest::newRow("4K") << "4K" << res << 2160 << "4K";
        QTest::newRow("8k_max") << "8k_max" << res << 4320 << "8k_max";
        // A number alone is not enough, it must also lie in range: 100 is refused here while 720
        // passes above.
        QTest::newRow("100p") << "100p" << none << 0 << "100p";
        QTest::newRow("9000") << "9000" << none << 0 << "9000";
        // Together with the row before, this pins the upper limit: 8640 is still a resolution,
        // 9000 is not.
        QTest::newRow("8640") << "8640" << res << 8640 << "8640";
        // Automatic choice and an empty text both mean the app default, and neither leaves a
        // requested text to report.
        QTest::newRow("Auto") << "Auto" << def << 0 << QString();
        QTest::newRow("empty") << "" << def << 0 << QString();
        // Two heights are not narrowed down to one of them; the whole text is kept as unsupported.
        QTest::newRow("two values") << "720,1080" << none << 0 << "720,1080";
        QTest::newRow("script") << "<script>" << none << 0 << "<script>";
    }
    void qualityTexts()
    {
        QFETCH(QString, text);
        QFETCH(WebsiteDownloadQualityMode, mode);
        QFETCH(int, height);
        QFETCH(QString, requested);
        const auto quality = WebsiteDownloadQuality::parse(text);
        QCOMPARE(quality.mode, mode);
        // An absent resolution compares as 0, so the rows without a height carry 0 in that column.
        QCOMPARE(quality.resolution.value_or(0), height);
        QCOMPARE(quality.requestedText.value_or(QString()), requested);
    }

    void linksBecomeRequests_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("fingerprint");
        QTest::newRow("plain") << "korvel://download?url=https%3A%2F%2Fa.example%2Fv&quality=720"
                               << "https://a.example/v" << "url=19:https://a.example/v;quality=3:720";
        // A repeated url is an error even when both values are equal. The fingerprint still lists
        // both, joined by a bar.
        QTest::newRow("url twice") << "korvel://download?url=https://a.example&url=https://a.example" << QString()
                                   << "url=17:https://a.example|17:https://a.example;quality=-";
        // A refused scheme leaves the request without a URL, but the fingerprint keeps the text
        // that was sent.
        QTest::newRow("ftp") << "korvel://download?url=ftp://a.example/f" << QString() << "url=17:ftp://a.example/f;quality=-";
        // A dash marks an absent parameter, which differs from a present value with its length
        // prefix.
        QTest::newRow("no url") << "korvel://download" << QString() << "url=-;quality=-";
        // The byte FF is not valid UTF-8 and decodes to the replacement character. The length 1
        // counts characters; in UTF-8 bytes it would be 3.
        QTest::newRow("bad escape") << "korvel://download?url=%FF" << QString() << "url=1:\uFFFD;quality=-";
    }
    void linksBecomeRequests()
    {
        QFETCH(QString, link);
        QFETCH(QString, url);
        QFETCH(QString, fingerprint);
        const auto request = requestOf(link);
        QCOMPARE(request.fingerprint, fingerprint);
        QCOMPARE(request.url.value_or(QString()), url);
        // A request has either a URL or an error: an empty url column therefore also means that an
        // error is expected.
        QCOMPARE(request.error.has_value(), url.isEmpty());
    }

    // The same link passes once within 3 s, again after; the 33rd distinct
    // link evicts the oldest; a clock that went back forgets every entry.
    void guardWindowAndCapacity()
    {
        auto clock = std::make_shared<ManualClock>();
        RecentWebsiteDownloadDeepLinkGuard guard(clock);
        QVERIFY(guard.accept(QStringLiteral("a")));
        clock->advance(2999ms);
        QVERIFY(!guard.accept(QStringLiteral("a")));
        // Exactly 3000 ms after the first acceptance the link passes again. The refused try at
        // 2999 ms must not have restarted the window, or this one would fail too.
        clock->advance(1ms);
        QVERIFY(guard.accept(QStringLiteral("a")));
        // The clock stands still during the loop, so "a" can only become acceptable again by
        // eviction and not by age.
        for (int i = 1; i <= 32; ++i)
            QVERIFY(guard.accept(QString::number(i)));
        // Taking "a" back in pushes out the oldest number, "1"; "32" is still remembered, as the
        // next check shows.
        QVERIFY(guard.accept(QStringLiteral("a")));
        QVERIFY(!guard.accept(QStringLiteral("32")));
        // "32" was recorded at 3000 ms and the clock now reads 2000 ms. Its age would be negative,
        // which must not keep it blocked.
        clock->advance(-1s);
        QVERIFY(guard.accept(QStringLiteral("32")));
    }

    // "id" wins over "url": a companion hand-off only. Website links pass
    // the guard; differing only in quality, both pass; invalid ones reach the
    // callback so the user is told.
    void dispatcherRoutes()
    {
        auto clock = std::make_shared<ManualClock>();
        QStringList handoffs;
        QList<WebsiteDownloadDeepLinkRequest> website;
        // The first callback takes companion hand-offs, the second website requests. Both write to
        // the lists above by reference, so the lists are declared before the dispatcher and
        // outlive it.
        DownloadDeepLinkDispatcher dispatcher(
            [&](Uri uri) -> QCoro::Task<> {
                handoffs.append(uri.toString());
                co_return;
            },
            [&](WebsiteDownloadDeepLinkRequest request) -> QCoro::Task<> {
                website.append(request);
                co_return;
            },
            clock);
        waitTask(dispatcher.dispatch(Uri::parse(QStringLiteral("korvel://download?id=7&url=https://a.example"))));
        QCOMPARE(handoffs.size(), 1);
        QVERIFY(website.isEmpty());
        const QString link = QStringLiteral("korvel://download?url=https://a.example/v&quality=720");
        waitTask(dispatcher.dispatch(Uri::parse(link)));
        // The clock has not moved since the line before, so this repeat is dropped without a
        // callback.
        waitTask(dispatcher.dispatch(Uri::parse(link)));
        // The appended digit turns quality 720 into 7200, which gives a different fingerprint and
        // is still within the accepted range.
        waitTask(dispatcher.dispatch(Uri::parse(link + QStringLiteral("0"))));
        waitTask(dispatcher.dispatch(Uri::parse(QStringLiteral("korvel://download?url=javascript:alert(1)"))));
        // Five dispatches leave three entries: the first 720 link, the 7200 one at index 1 and the
        // invalid one at index 2.
        QCOMPARE(website.size(), 3);
        QCOMPARE(website[1].quality.resolution.value_or(0), 7200);
        QCOMPARE(website[2].error, std::optional(WebsiteDownloadDeepLinkError::invalidUrl));
    }

    // A thousand deliveries of one link within a second start one request.
    void burstOfOneLink()
    {
        auto clock = std::make_shared<ManualClock>();
        int delivered = 0;
        // The hand-off callback may stay empty because the link below has no id and never takes
        // that route.
        DownloadDeepLinkDispatcher dispatcher(
            {},
            [&](WebsiteDownloadDeepLinkRequest) -> QCoro::Task<> {
                ++delivered;
                co_return;
            },
            clock);
        const Uri link = Uri::parse(QStringLiteral("korvel://download?url=https://a.example/v"));
        // The deliveries fall at 0 to 999 ms, all inside the 3 s window opened by the first one.
        for (int i = 0; i < 1000; ++i) {
            waitTask(dispatcher.dispatch(link));
            clock->advance(1ms);
        }
        QCOMPARE(delivered, 1);
    }
};
KORVEL_TEST_CLASS(WebsiteDeepLinkTest);

#include "tst_website_deep_link.moc"
