#include "core/auth/site_domains.h"
#include "features/browser/domain/browser_request_rules.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

using Kind = WebRequestFacts::Kind;
using Action = WebRequestDecision::Action;

SignInPages localSignIn() {
    SiteDomains domains;
    domains.youtube = u"youtube.test"_s;
    domains.googleAccounts = u"accounts.google.test"_s;
    domains.instagram = u"instagram.test"_s;
    return SignInPages(domains);
}

WebRequestFacts request(const QString& url, const QString& page, Kind kind) {
    return {QUrl(url), QUrl(page), QByteArrayLiteral("GET"), kind};
}

} // namespace

Q_DECLARE_METATYPE(WebRequestDecision::Action)
Q_DECLARE_METATYPE(WebRequestFacts::Kind)

class BrowserRequestRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The newest "pot" YouTube's player sent from a page is that page's
    // token; only its media host over https counts, and a fragment keeps the page.
    void streamTokensFollowTheirPage_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("token");
        QTest::newRow("the media host") << u"https://rr1---sn-x.googlevideo.com/videoplayback?itag=18&pot=Mn%2Bq"_s
                                        << u"Mn+q"_s;
        QTest::newRow("the domain itself") << u"https://googlevideo.com/videoplayback?pot=a"_s << u"a"_s;
        QTest::newRow("a name that only ends alike") << u"https://evilgooglevideo.com/v?pot=a"_s << QString();
        QTest::newRow("http") << u"http://rr1.googlevideo.com/videoplayback?pot=a"_s << QString();
        QTest::newRow("no token") << u"https://rr1.googlevideo.com/videoplayback?itag=18"_s << QString();
        QTest::newRow("another host") << u"https://cdn.test/v.mp4?pot=a"_s << QString();
    }
    void streamTokensFollowTheirPage() {
        QFETCH(QString, url);
        QFETCH(QString, token);
        BrowserRequestRules rules(localSignIn());
        const QString page = u"https://www.youtube.com/watch?v=abcdefghijk"_s;
        (void)rules.decide(request(url, page, Kind::xhr));
        QCOMPARE(rules.streams().newestGvsPoTokenForPage(page + u"#t=1"_s).value_or(QString()), token);
        QVERIFY(!rules.streams().newestGvsPoTokenForPage(u"https://www.youtube.com/watch?v=bcdefghijkl"_s));
        if (token.isEmpty())
            return;
        (void)rules.decide(request(u"https://rr2.googlevideo.com/videoplayback?pot=newer"_s, page, Kind::media));
        QCOMPARE(*rules.streams().newestGvsPoTokenForPage(page), u"newer"_s);
    }

    // The oldest page's token goes first once the pages fill up.
    void streamTokensKeepTheNewestPages() {
        YouTubeWebViewStreamsNotifier streams;
        for (int i = 0; i <= YouTubeWebViewStreamsNotifier::maxPages; ++i)
            streams.record(QUrl(u"https://rr1.googlevideo.com/videoplayback?pot=t%1"_s.arg(i)),
                           QUrl(u"https://www.youtube.com/watch?v=%1"_s.arg(i)));
        QVERIFY(!streams.newestGvsPoTokenForPage(u"https://www.youtube.com/watch?v=0"_s));
        QCOMPARE(*streams.newestGvsPoTokenForPage(u"https://www.youtube.com/watch?v=1"_s), u"t1"_s);
    }

    void decisions_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("page");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("target");
        const QString page = u"https://site.test/clips"_s;
        QTest::newRow("a listed host")
            << u"https://ads.test/a.js"_s << page << Kind::script << Action::block << QString();
        QTest::newRow("a subdomain of one")
            << u"https://x.ads.test/p.gif"_s << page << Kind::image << Action::block << QString();
        QTest::newRow("a name that only ends alike")
            << u"https://badads.test/p.gif"_s << page << Kind::image << Action::pass << QString();
        QTest::newRow("a listed host opened as the page")
            << u"https://ads.test/"_s << QString() << Kind::mainFrame << Action::pass << QString();
        QTest::newRow("http page upgraded")
            << u"http://site.test:80/clips?q=1"_s << QString() << Kind::mainFrame << Action::redirect
            << u"https://site.test/clips?q=1"_s;
        QTest::newRow("http page on its own port")
            << u"http://site.test:8080/"_s << QString() << Kind::mainFrame << Action::redirect
            << u"https://site.test:8080/"_s;
        QTest::newRow("http subresource left alone")
            << u"http://cdn.test/a.png"_s << page << Kind::image << Action::pass << QString();
        QTest::newRow("host the person let through")
            << u"http://plain.test/"_s << QString() << Kind::mainFrame << Action::pass << QString();
        QTest::newRow("a sign-in page's own request")
            << u"https://ads.test/a.js"_s << u"https://accounts.google.test/ServiceLogin"_s << Kind::script
            << Action::pass << QString();
        QTest::newRow("an http sign-in page") << u"http://accounts.google.test/ServiceLogin"_s << QString()
                                              << Kind::mainFrame << Action::pass << QString();
    }
    void decisions() {
        QFETCH(QString, url);
        QFETCH(QString, page);
        QFETCH(Kind, kind);
        QFETCH(Action, action);
        QFETCH(QString, target);
        BrowserRequestRules rules(localSignIn());
        rules.setAdHosts({u"ads.test"_s});
        rules.allowInsecure(u"Plain.test"_s);
        const WebRequestDecision decision = rules.decide(request(url, page, kind));
        QCOMPARE(decision.action, action);
        QCOMPARE(decision.target.toString(), target);
    }

    void switchesTurnRulesOff() {
        BrowserRequestRules rules(localSignIn());
        rules.setAdHosts({u"ads.test"_s});
        rules.setAdBlockEnabled(false);
        rules.setHttpsEnforced(false);
        rules.setMediaSniffingEnabled(false);
        const QString page = u"https://site.test/"_s;
        QCOMPARE(rules.decide(request(u"https://ads.test/a.js"_s, page, Kind::script)).action, Action::pass);
        QCOMPARE(rules.decide(request(u"http://site.test/"_s, {}, Kind::mainFrame)).action, Action::pass);
        rules.decide(request(u"https://site.test/clip.mp4"_s, page, Kind::media));
        QVERIFY(rules.mediaFor(QUrl(page)).isEmpty());
    }

    // Media by the page that asked: a file played in ranges counts once,
    // manifests are told apart, and a page keeps at most 200.
    void mediaAreKeptByPage() {
        BrowserRequestRules rules(localSignIn());
        QSignalSpy recorded(&rules, &BrowserRequestRules::mediaRecorded);
        const QString page = u"https://site.test/clips"_s;
        rules.decide(request(u"https://site.test/clip.mp4"_s, page, Kind::media));
        rules.decide(request(u"https://site.test/clip.mp4"_s, page, Kind::media));
        rules.decide(request(u"https://cdn.test/master.m3u8?token=1"_s, page, Kind::xhr));
        rules.decide(request(u"https://site.test/logo.png"_s, page, Kind::image));
        rules.decide(request(u"https://site.test/stream"_s, page, Kind::media));
        rules.decide(request(u"https://other.test/a.mp3"_s, u"https://other.test/"_s, Kind::media));
        const QList<BrowserMediaRecord> media = rules.mediaFor(QUrl(page + u"#top"_s));
        QCOMPARE(media.size(), 3);
        QCOMPARE(media.at(0).url.toString(), u"https://site.test/clip.mp4"_s);
        QCOMPARE(media.at(0).page.toString(), page);
        QVERIFY(!media.at(0).manifest);
        QVERIFY(media.at(1).manifest);
        QCOMPARE(recorded.size(), 4);
        for (int i = 0; i < 250; ++i)
            rules.decide(request(u"https://site.test/part%1.mp4"_s.arg(i), page, Kind::media));
        QCOMPARE(rules.mediaFor(QUrl(page)).size(), BrowserRequestRules::maxRecordsPerPage);
        rules.forgetMedia(QUrl(page));
        QVERIFY(rules.mediaFor(QUrl(page)).isEmpty());
    }
};

KORVEL_TEST_CLASS(BrowserRequestRulesTest);

#include "tst_browser_request_rules.moc"
