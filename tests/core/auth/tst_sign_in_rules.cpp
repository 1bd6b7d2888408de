/*
 * Checks the rules behind signing in: which cookies count as a session, what kind of page an
 * address is, and which hosts and paths a cookie covers. The calls take all they need as
 * arguments, so the tests share no state and can run in any order. Tables feed the tests where
 * many inputs go through one call, and the remaining tests set near misses beside the cases that
 * match.
 */
#include "core/auth/cookie_matching.h"
#include "core/auth/registrable_domain.h"
#include "core/auth/sign_in_pages.h"
#include "core/auth/site_session_markers.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

class SignInRulesTest : public QObject {
    Q_OBJECT

    static QSet<QString> names(const QStringList& list) { return QSet<QString>(list.cbegin(), list.cend()); }

private Q_SLOTS:
    void markers_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QStringList>("cookies");
        QTest::addColumn<bool>("signedIn");
        // Written in mixed case on purpose: the platform is found whatever its letter case.
        QTest::newRow("youtube") << u"YouTube"_s << QStringList{u"LOGIN_INFO"_s, u"__Secure-1PAPISID"_s} << true;
        // SID does not count as an API cookie, so LOGIN_INFO stands alone and is not enough.
        QTest::newRow("youtube no API cookie") << u"youtube"_s << QStringList{u"LOGIN_INFO"_s, u"SID"_s} << false;
        QTest::newRow("facebook") << u"facebook"_s << QStringList{u"c_user"_s, u"xs"_s} << true;
        QTest::newRow("facebook without xs") << u"facebook"_s << QStringList{u"c_user"_s} << false;
        QTest::newRow("x and twitter") << u"x"_s << QStringList{u"auth_token"_s} << true;
        QTest::newRow("twitter") << u"twitter"_s << QStringList{u"auth_token"_s} << true;
        QTest::newRow("douyin") << u"douyin"_s << QStringList{u"s_v_web_id"_s} << true;
        QTest::newRow("no entry") << u"bilibili"_s << QStringList{u"SESSDATA"_s} << false;
    }
    void markers()
    {
        QFETCH(QString, platform);
        QFETCH(QStringList, cookies);
        QFETCH(bool, signedIn);
        const auto spec = AuthMarkerSpec::forPlatform(platform);
        // A platform without an entry yields no spec, and the left side then decides: not signed
        // in, whatever the cookies are.
        QCOMPARE(spec && spec->matches(names(cookies)), signedIn);
    }

    void pages_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("kind");
        // A page on Google's host counts as a login page for YouTube, so the rules are not bound
        // to the platform's own domain.
        QTest::newRow("google sign-in") << u"youtube"_s << u"https://accounts.google.com/v3/signin/identifier"_s << u"login"_s;
        QTest::newRow("facebook home") << u"facebook"_s << u"https://www.facebook.com/home.php"_s << u"success"_s;
        QTest::newRow("facebook checkpoint") << u"facebook"_s << u"https://www.facebook.com/checkpoint/1"_s << u"login"_s;
        QTest::newRow("facebook profile") << u"facebook"_s << u"https://www.facebook.com/someone"_s << u"site"_s;
        QTest::newRow("x home on twitter") << u"x"_s << u"https://twitter.com/home"_s << u"success"_s;
        // The twitter.com address is known under "x", as the row above shows. Under "twitter"
        // there are no page rules, unlike the cookie markers, which have entries for both names.
        QTest::newRow("twitter has no pages") << u"twitter"_s << u"https://twitter.com/home"_s << u"none"_s;
        // The path is compared with its letter case, so this is only an ordinary page of the site.
        QTest::newRow("case-sensitive") << u"instagram"_s << u"https://www.instagram.com/Accounts/Login"_s << u"site"_s;
        QTest::newRow("other site") << u"reddit"_s << u"https://example.com/r/x"_s << u"none"_s;
    }
    void pages()
    {
        QFETCH(QString, platform);
        QFETCH(QString, url);
        QFETCH(QString, kind);
        const SignInPages rules;
        // The first question answered with yes gives the kind, so "site" means a page of the
        // platform that is neither a login nor a success page.
        const QString found = rules.isLoginPage(platform, url)    ? u"login"_s
                              : rules.isSuccessPage(platform, url) ? u"success"_s
                              : rules.isSitePage(platform, url)    ? u"site"_s
                                                                   : u"none"_s;
        QCOMPARE(found, kind);
    }

    void relatedDomainsAndYouTubePages()
    {
        const SignInPages rules;
        QCOMPARE(rules.relatedDomains(u"instagram"_s), (QStringList{u"instagram.com"_s, u"facebook.com"_s}));
        // A platform without further domains still lists its own.
        QCOMPARE(rules.relatedDomains(u"bilibili"_s), QStringList{u"bilibili.com"_s});
        QCOMPARE(rules.relatedDomains(u"youtube"_s).size(), 8);
        QVERIFY(rules.isYouTubePage(u"https://m.youtube.com/feed"_s));
        QVERIFY(rules.isYouTubePage(u"http://youtube.com/"_s));
        // The text ends in "youtube.com" but not at a dot, so a bare suffix test would accept it.
        QVERIFY(!rules.isYouTubePage(u"https://notyoutube.com/"_s));
        // The host is right; the scheme alone rules it out.
        QVERIFY(!rules.isYouTubePage(u"ftp://youtube.com/"_s));
    }

    void snapshotMarkersAndPairs()
    {
        // The last argument alone decides here: the same single cookie is enough with true and not
        // with false.
        QVERIFY(snapshotMarkersPresent(u"tiktok"_s, names({u"_waftokenid"_s}), true));
        QVERIFY(!snapshotMarkersPresent(u"tiktok"_s, names({u"_waftokenid"_s}), false));
        // Passes with no cookies at all, so a snapshot asks for no marker here, although
        // AuthMarkerSpec has an entry for this platform.
        QVERIFY(snapshotMarkersPresent(u"douyin"_s, {}, false));
        QVERIFY(snapshotMarkersPresent(u"vimeo"_s, {}, false));
        // The partner must carry the same prefix: __Secure-3PSID does not complete
        // __Secure-1PSIDTS.
        QVERIFY(isUnpairedCookie(u"__Secure-1PSIDTS"_s, names({u"__Secure-3PSID"_s})));
        QVERIFY(!isUnpairedCookie(u"__Secure-1PSIDTS"_s, names({u"__Secure-1PSID"_s})));
        // Wider than the sign-in marker: datr belongs to Facebook's cookies for signing in, though
        // the marker table relies on c_user and xs.
        QVERIFY(isAuthCookieForPlatform(u"Facebook"_s, u"datr"_s));
        QVERIFY(!isAuthCookieForPlatform(u"reddit"_s, u"reddit_session"_s));
    }

    void domainMatching_data()
    {
        QTest::addColumn<QString>("cookieDomain");
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("matches");
        QTest::newRow("domain cookie, subdomain") << u".example.com"_s << u"www.example.com"_s << true;
        QTest::newRow("domain cookie, itself") << u".example.com"_s << u"EXAMPLE.com"_s << true;
        // Without a leading dot the cookie belongs to that one host, so only an exact match
        // counts.
        QTest::newRow("host-only, subdomain") << u"example.com"_s << u"www.example.com"_s << false;
        QTest::newRow("host-only, itself") << u"example.com"_s << u"example.com"_s << true;
        // "badexample.com" ends in "example.com" but not in ".example.com"; the dot has to be part
        // of the comparison.
        QTest::newRow("suffix without dot") << u".example.com"_s << u"badexample.com"_s << false;
        QTest::newRow("ip address") << u".0.0.1"_s << u"127.0.0.1"_s << false;
        // Nothing is left once the dot is taken off, and an empty domain must not match every
        // host.
        QTest::newRow("empty") << u"."_s << u"example.com"_s << false;
    }
    void domainMatching()
    {
        QFETCH(QString, cookieDomain);
        QFETCH(QString, host);
        QFETCH(bool, matches);
        QCOMPARE(cookieDomainMatches(cookieDomain, host), matches);
    }

    void pathMatching()
    {
        QVERIFY(cookiePathMatches(u"/"_s, u"/"_s));
        QVERIFY(cookiePathMatches(u"/"_s, u"/a/b"_s));
        QVERIFY(cookiePathMatches(u"/a"_s, u"/a/b"_s));
        QVERIFY(cookiePathMatches(u"/a/"_s, u"/a/b"_s));
        // "/ab" begins with "/a", but the next character is not a slash, so it is a sibling and
        // not a path below.
        QVERIFY(!cookiePathMatches(u"/a"_s, u"/ab"_s));
        QVERIFY(!cookiePathMatches(u"/a"_s, u"/"_s));
        // An empty request path is treated as "/".
        QVERIFY(cookiePathMatches(u"/"_s, QString()));
    }

    void registrableDomains()
    {
        // "co.uk" is a public suffix, so three labels are kept. The result is in lower case.
        QCOMPARE(registrableDomain(u"a.b.Example.co.uk"_s), u"example.co.uk"_s);
        // The closing dot of a fully written host name is dropped.
        QCOMPARE(registrableDomain(u"www.youtube.com."_s), u"youtube.com"_s);
        QCOMPARE(registrableDomain(u"127.0.0.1"_s), u"127.0.0.1"_s);
        QVERIFY(sameSite(u"www.example.com"_s, u"cdn.example.com"_s));
        // Both end in "co.uk", but that suffix belongs to no single owner, so they are two sites.
        QVERIFY(!sameSite(u"evil.co.uk"_s, u"victim.co.uk"_s));
        QVERIFY(!sameSite(QString(), u"example.com"_s));
    }
};

KORVEL_TEST_CLASS(SignInRulesTest);
#include "tst_sign_in_rules.moc"
