/*
 * Checks which cookies are asked of the in-app browser for a download, and that the cookie classes
 * refuse to be built without what they need. A recording double stands in for the browser: it
 * notes each question as text and answers the two kinds differently, so the result and the note
 * together show which way was taken. The choice depends on the URL and on the page recorded for it
 * in the referer holder. The last case goes through BrowserCookieTexts, which owns both parts, and
 * expects the same answer.
 */
#include "features/ytdlp/data/ytdlp/in_app_browser_cookies.h"
#include "features/download_model/domain/services/download_referer_holder.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// What the browser was asked for: "site <url>" or "requests <urls> @ <origin host>".
struct CookieRequests final : InAppBrowserCookies {
    // Mutable because both overrides are const and still have to record the call.
    mutable QStringList asked;

    QCoro::Task<std::optional<QString>> forDownloadUrl(QString url) const override {
        asked << QStringLiteral("site ") + url;
        co_return QStringLiteral("site cookies");
    }
    QCoro::Task<std::optional<QString>> forRequestUrls(QStringList urls,
                                                       std::optional<QString> origin) const override {
        // A missing origin is written as "none", so it cannot be mistaken for an empty host in the
        // recorded text.
        asked << QStringLiteral("requests %1 @ %2").arg(urls.join(u' '), origin.value_or(QStringLiteral("none")));
        co_return QStringLiteral("request cookies");
    }
};

} // namespace

class InAppBrowserCookiesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theSiteOrThePageDecidesWhoseCookiesGo_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("seenOnPage");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("text");
        QTest::newRow("no page recorded")
            << "https://cdn.example.net/v.mp4" << false << "site https://cdn.example.net/v.mp4"
            << "site cookies";
        QTest::newRow("a known site, even seen on a page")
            << "https://www.youtube.com/watch?v=AAAAAAAAAAA" << true
            << "site https://www.youtube.com/watch?v=AAAAAAAAAAA"
            << "site cookies";
        // The expected text also sets the order of the URLs: the page, the media file, the Referer
        // header's value, then the recorded origin. After the @ comes the page's host without its
        // scheme.
        QTest::newRow("media seen on a page")
            << "https://cdn.example.net/v.mp4" << true
            << "requests https://page.example.org/watch https://cdn.example.net/v.mp4 "
               "https://page.example.org/ https://media.example.org @ page.example.org"
            << "request cookies";
    }
    void theSiteOrThePageDecidesWhoseCookiesGo() {
        QFETCH(QString, url);
        QFETCH(bool, seenOnPage);
        QFETCH(QString, asked);
        QFETCH(QString, text);
        DownloadRefererHolder referers;
        if (seenOnPage) {
            // The header map for this origin is empty; its key alone is enough for the origin to
            // be among the URLs asked about.
            const QMap<QString, HeaderMap> byOrigin{
                {QStringLiteral("https://media.example.org"), HeaderMap{}}};
            referers.stamp(
                url, QStringLiteral("https://page.example.org/watch"), std::nullopt, std::nullopt,
                HeaderMap{{QStringLiteral("Referer"), QStringLiteral("https://page.example.org/")}},
                byOrigin);
        }
        CookieRequests requests;
        QCOMPARE(waitTask(inAppCookieTextFor(url, referers, requests)),
                 std::optional<QString>(text));
        // Comparing with a list of one entry also rules out a second question to the browser.
        QCOMPARE(requests.asked, QStringList{asked});
    }

    void theWebViewCookiesNeedTheirSnapshots() {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, WebViewBrowserCookies(nullptr));
    }

    // The texts yt-dlp asks for hold the browser and the referers they read.
    void theBrowserTextsAnswerForAUrlAndNameWhatIsMissing() {
        const auto requests = std::make_shared<CookieRequests>();
        // The same object seen through the const interface; requests is kept beside it because
        // asked is not part of that interface.
        const std::shared_ptr<const InAppBrowserCookies> cookies = requests;
        const auto referers = std::make_shared<const DownloadRefererHolder>();
        const BrowserCookieTexts texts(cookies, referers);
        const QString url = QStringLiteral("https://www.youtube.com/watch?v=abc");
        QCOMPARE(waitTask(texts.textFor(url)), std::optional<QString>(QStringLiteral("site cookies")));
        QCOMPARE(requests->asked, QStringList{QStringLiteral("site ") + url});
        // Leaves out one argument at a time, so neither check can hide behind the other.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BrowserCookieTexts(nullptr, referers));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, BrowserCookieTexts(cookies, nullptr));
    }
};

KORVEL_TEST_CLASS(InAppBrowserCookiesTest);
#include "tst_in_app_browser_cookies.moc"
