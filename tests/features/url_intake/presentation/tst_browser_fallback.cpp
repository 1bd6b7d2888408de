#include "features/command_bar/presentation/app_translate.h"
#include "features/ytdlp/domain/download_error_classifier.h"
#include "header_over_road.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kUrl = u"https://vimeo.com/1"_s;

// Wide enough for the button to show its label.
struct WideHeaderOverRoad : HeaderOverRoad {
    WideHeaderOverRoad() { header.setBarWidth(1100); }

    // The header starts `url` from the field, its extraction fails with
    // `message`, and the failure's row is written.
    void failFromHeader(const QString& url, const QString& message) {
        road.extractionFailure = message;
        const qsizetype before = road.fixture.store->rows.size();
        road.startFromHeader(url);
        QTRY_COMPARE(road.fixture.store->rows.size(), before + 1);
        QVERIFY(road.fixture.store->rows.last().status == DownloadStatus::failed);
    }
    bool offersBrowser() const {
        return header.ctaBrowserMode() && header.ctaLabel() == appText(u"home.cta.openInBrowser"_s);
    }
};

} // namespace

class BrowserFallbackTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // yt-dlp's own texts of each kind; only the four kinds whose page a
    // browser may still show turn the download button to the browser.
    void failureKindsOfferTheBrowser_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<DownloadErrorCode>("kind");
        QTest::addColumn<bool>("offered");
        QTest::newRow("video not found")
            << u"ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found"_s
            << DownloadErrorCode::videoNotFound << true;
        QTest::newRow("extractor outdated") << u"ERROR: [vimeo] 1: Unable to extract info section"_s
                                            << DownloadErrorCode::extractorOutdated << true;
        QTest::newRow("content unavailable")
            << u"ERROR: [vimeo] 1: This video has been removed by the uploader"_s
            << DownloadErrorCode::contentUnavailable << true;
        QTest::newRow("format unavailable")
            << u"ERROR: [vimeo] 1: Requested format is not available. Use --list-formats for a list of available formats"_s
            << DownloadErrorCode::formatUnavailable << true;
        QTest::newRow("connection refused")
            << u"ERROR: [vimeo] 1: Unable to download webpage: <urlopen error [Errno 111] Connection refused>"_s
            << DownloadErrorCode::connectionRefused << false;
        QTest::newRow("private video")
            << u"ERROR: [vimeo] 1: Private video. Sign in if you've been granted access to this video"_s
            << DownloadErrorCode::loginRequired << false;
        QTest::newRow("rate limited") << u"ERROR: [vimeo] 1: HTTP Error 429: Too Many Requests"_s
                                      << DownloadErrorCode::rateLimited << false;
    }
    void failureKindsOfferTheBrowser() {
        QFETCH(QString, message);
        QFETCH(DownloadErrorCode, kind);
        QFETCH(bool, offered);
        QCOMPARE(toString(DownloadErrorClassifier::classifyMessage(message)), toString(kind));
        WideHeaderOverRoad f;
        QSignalSpy download(&f.header, &CommandBarHeaderModel::downloadRequested);
        QSignalSpy browser(&f.header, &CommandBarHeaderModel::openInBrowserRequested);
        f.failFromHeader(kUrl, message);

        QCOMPARE(f.road.controller->browserFallback()->url(), offered ? std::optional(kUrl) : std::nullopt);
        QCOMPARE(f.header.browserFallbackUrl(), offered ? kUrl : QString());
        QCOMPARE(f.offersBrowser(), offered);
        QCOMPARE(f.header.ctaIcon(), offered ? u"globe"_s : u"download"_s);
        // The press opens the field's URL, which is still the failed one.
        f.header.activateCta();
        QCOMPARE(browser.size(), offered ? 1 : 0);
        QCOMPARE(download.size(), offered ? 0 : 1);
        QCOMPARE(f.header.urlText(), kUrl);
    }

    // The same URL in another spelling keeps the offer; another URL ends it,
    // and coming back to the failed one does not bring it back.
    void anotherUrlInTheFieldEndsTheOffer() {
        WideHeaderOverRoad f;
        f.failFromHeader(kUrl, u"ERROR: HTTP Error 404: Not Found"_s);
        QVERIFY(f.offersBrowser());
        f.header.setUrlText(kUrl + u"?utm_source=newsletter"_s);
        QVERIFY(f.offersBrowser());
        QSignalSpy changed(f.road.controller->browserFallback().get(), &BrowserFallback::changed);
        f.header.setUrlText(u"https://vimeo.com/2"_s);
        QCOMPARE(changed.size(), 1);
        QVERIFY(!f.offersBrowser());
        QCOMPARE(f.header.ctaLabel(), appText(u"home.startDownload"_s));
        f.header.setUrlText(kUrl);
        QVERIFY(!f.offersBrowser());
        QCOMPARE(f.road.controller->browserFallback()->url(), std::nullopt);
    }

    // A new start of the URL forgets the offer whatever it ends in: another
    // kind of failure leaves none, and a success empties the field.
    void aNewStartEndsTheOffer() {
        WideHeaderOverRoad f;
        f.failFromHeader(kUrl, u"ERROR: HTTP Error 404: Not Found"_s);
        QVERIFY(f.offersBrowser());
        f.failFromHeader(kUrl, u"ERROR: [vimeo] 1: HTTP Error 429: Too Many Requests"_s);
        QVERIFY(!f.offersBrowser());
        QCOMPARE(f.road.controller->browserFallback()->url(), std::nullopt);

        f.failFromHeader(kUrl, u"ERROR: HTTP Error 404: Not Found"_s);
        QVERIFY(f.offersBrowser());
        f.road.media.insert(kUrl, media(kUrl, {quality(u"720p"_s)}));
        f.road.startFromHeader(kUrl);
        QTRY_COMPARE(f.road.starts.size(), 1);
        QCOMPARE(f.road.controller->browserFallback()->url(), std::nullopt);
        QCOMPARE(f.header.urlText(), QString());
        QVERIFY(!f.header.ctaBrowserMode() || f.header.ctaLabel() != appText(u"home.cta.openInBrowser"_s));
    }
};

KORVEL_TEST_CLASS(BrowserFallbackTest);

#include "tst_browser_fallback.moc"
