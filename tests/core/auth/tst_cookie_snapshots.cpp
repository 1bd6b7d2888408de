/*
 * Drives WebViewCookieSnapshotService with a fake cookie store and a clock moved by hand, and
 * checks which cookies reach the Netscape text, which requests are turned down and how a slow read
 * ends. Before each test init() builds a new clock, timers, store and service. The service reads
 * through a callback into FakeStore::read, which logs the domain and can be held until released()
 * is emitted. Tests look at the names in the text through namesIn, and at the log to see whether a
 * read took place at all.
 */
#include "core/auth/cookie_snapshot_errors.h"
#include "core/auth/platform_cookie.h"
#include "core/auth/site_domains.h"
#include "core/auth/web_view_cookie_snapshot_service.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <qcorosignal.h>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;

namespace {

// The web view's cookies per domain; a domain can be made to answer only
// when the test releases it.
class FakeStore final : public QObject {
    Q_OBJECT
public:
    QHash<QString, QList<NativeCookie>> byDomain;
    // One entry for each read that was started, in order. An unchanged size proves that a request
    // was refused before the store was reached.
    QStringList asked;
    // Grows only once a read is past its wait, so asked.size() minus answered is the number of
    // reads still held.
    int answered = 0;
    bool hold = false;

    QCoro::Task<QList<NativeCookie>> read(QString domain)
    {
        asked.append(domain);
        // While hold is set, a read stops here until the next released(). It has already been
        // logged, so a held read counts as asked but not as answered.
        if (hold)
            co_await qCoro(this, &FakeStore::released);
        ++answered;
        // Looked up after the wait, so a held read returns what the store has at its release. A
        // domain without an entry gives an empty list.
        co_return byDomain.value(domain);
    }
Q_SIGNALS:
    void released();
};

// The default domain starts with a dot, which makes it a cookie for subdomains as well. No expiry
// is set here; tests that need one add it.
NativeCookie cookie(QString name, QString domain = u".youtube.com"_s, QString value = u"v"_s)
{
    NativeCookie c;
    c.name = std::move(name);
    c.value = std::move(value);
    c.domain = std::move(domain);
    return c;
}

// Takes the name from each cookie line. A line has seven fields split by tabs, and the name is the
// sixth, index 5: a line ending in "/x, FALSE, 0, dup, 3" gives "dup". Comment lines are skipped.
// A missing text and a text without cookies both give an empty list, so a test that cares about
// the difference must check has_value() itself.
QStringList namesIn(const std::optional<QString>& text)
{
    QStringList names;
    if (!text)
        return names;
    for (const QString& line : text->split(u'\n')) {
        if (!line.isEmpty() && !line.startsWith(u'#'))
            names.append(line.section(u'\t', 5, 5));
    }
    return names;
}

} // namespace

class CookieSnapshotsTest : public QObject {
    Q_OBJECT

    std::shared_ptr<test::ManualClock> m_clock;
    std::shared_ptr<test::ManualTimerSource> m_timers;
    // Declared before m_service so that it is destroyed after it: the service's read callback
    // holds a bare pointer to this store.
    std::unique_ptr<FakeStore> m_store;
    std::unique_ptr<WebViewCookieSnapshotService> m_service;

    void put(const QString& domain, const QList<NativeCookie>& cookies) { m_store->byDomain[domain] = cookies; }

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_shared<test::ManualClock>();
        // Timers and service get the same clock, so expiry checks and read limits follow one time.
        m_timers = std::make_shared<test::ManualTimerSource>(m_clock);
        m_store = std::make_unique<FakeStore>();
        FakeStore* store = m_store.get();
        // Copied into the callback below, because this local ends with init() while the service
        // goes on asking for domains.
        const SiteDomains domains;
        m_service = std::make_unique<WebViewCookieSnapshotService>(
            [store](QString domain) { return store->read(std::move(domain)); },
            [domains](const QString& platform) { return domains.snapshotReadDomain(platform); }, m_timers, m_clock);
    }

    // Each row names the domain the service is expected to read, which need not be the host of the
    // address: twitter.com is read from x.com. An empty `written` stands for no text at all, not
    // for a text without cookies.
    void siteMarkers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("domain");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<bool>("download");
        QTest::addColumn<QStringList>("written");
        const QString watch = u"https://www.youtube.com/watch?v=dQw4w9WgXcQ"_s;
        QTest::newRow("youtube signed in") << watch << u"www.youtube.com"_s
                                           << QStringList{u"LOGIN_INFO"_s, u"__Secure-3PAPISID"_s} << false
                                           << QStringList{u"LOGIN_INFO"_s, u"__Secure-3PAPISID"_s};
        QTest::newRow("youtube without an API cookie") << watch << u"www.youtube.com"_s
                                                       << QStringList{u"LOGIN_INFO"_s} << false << QStringList{};
        // __Secure-1PSIDTS is dropped because __Secure-1PSID is missing, while __Secure-3PSIDTS
        // stays beside its partner __Secure-3PSID. SAPISID serves as the API cookie here, so the
        // text is still written.
        QTest::newRow("youtube unpaired timestamp dropped")
            << watch << u"www.youtube.com"_s
            << QStringList{u"LOGIN_INFO"_s, u"SAPISID"_s, u"__Secure-1PSIDTS"_s, u"__Secure-3PSID"_s,
                           u"__Secure-3PSIDTS"_s}
            << false << QStringList{u"LOGIN_INFO"_s, u"SAPISID"_s, u"__Secure-3PSID"_s, u"__Secure-3PSIDTS"_s};
        const QString tiktok = u"https://www.tiktok.com/@someone/video/7234567890123456789"_s;
        QTest::newRow("tiktok token for a download") << tiktok << u"tiktok.com"_s << QStringList{u"_waftokenid"_s}
                                                     << true << QStringList{u"_waftokenid"_s};
        // Same cookie and address as the row above; only the method called differs, and the token
        // alone is not enough for a page.
        QTest::newRow("tiktok token withheld for a page") << tiktok << u"tiktok.com"_s
                                                          << QStringList{u"_waftokenid"_s} << false << QStringList{};
        QTest::newRow("tiktok session") << tiktok << u"tiktok.com"_s << QStringList{u"sessionid_ss"_s} << false
                                        << QStringList{u"sessionid_ss"_s};
        QTest::newRow("facebook needs both") << u"https://www.facebook.com/watch?v=1"_s << u"facebook.com"_s
                                             << QStringList{u"c_user"_s} << true << QStringList{};
        QTest::newRow("twitter reads x") << u"https://twitter.com/a/status/1"_s << u"x.com"_s
                                         << QStringList{u"auth_token"_s} << true << QStringList{u"auth_token"_s};
        QTest::newRow("vimeo needs no marker") << u"https://vimeo.com/76979871"_s << u"vimeo.com"_s
                                               << QStringList{u"vuid"_s} << false << QStringList{u"vuid"_s};
        // The store does have a cookie for this domain, yet a site without an entry gets nothing,
        // even for a download.
        QTest::newRow("unknown site") << u"https://example.org/a"_s << u"example.org"_s << QStringList{u"a"_s}
                                      << true << QStringList{};
    }
    void siteMarkers()
    {
        QFETCH(QString, url);
        QFETCH(QString, domain);
        QFETCH(QStringList, names);
        QFETCH(bool, download);
        QFETCH(QStringList, written);
        QList<NativeCookie> cookies;
        for (const QString& name : names)
            cookies.append(cookie(name, u"."_s + domain.section(u'.', -2)));
        put(domain, cookies);
        const auto text = test::waitTask(download ? m_service->netscapeForDownloadUrl(url) : m_service->netscapeForUrl(url));
        // Tells a missing text from an empty one, which namesIn can't do.
        QCOMPARE(text.has_value(), !written.isEmpty());
        QCOMPARE(namesIn(text), written);
    }

    void collectingLeavesOutUnusableCookiesAndKeepsFirstPlace()
    {
        NativeCookie expired = cookie(u"old"_s, u".vimeo.com"_s);
        // One second in the past is enough to leave the cookie out; the clock stands still during
        // the test.
        expired.expires = m_clock->now() - std::chrono::seconds(1);
        NativeCookie fresh = cookie(u"new"_s, u".vimeo.com"_s);
        fresh.expires = m_clock->now() + std::chrono::hours(1);
        NativeCookie empty = cookie(u"empty"_s, u".vimeo.com"_s, QString());
        NativeCookie first = cookie(u"dup"_s, u".vimeo.com"_s, u"1"_s);
        NativeCookie other = cookie(u"other"_s, u".vimeo.com"_s);
        NativeCookie second = cookie(u"dup"_s, u".vimeo.com"_s, u"2"_s);
        NativeCookie otherPath = cookie(u"dup"_s, u".vimeo.com"_s, u"3"_s);
        // A different path makes this a different cookie, so it must not replace the other two
        // named "dup".
        otherPath.path = u"/x"_s;
        // Seven cookies go in and four come out. "old" has expired and "empty" has no value. The
        // second "dup" replaces the value of the first but keeps its place before "other", so the
        // names run new, dup, other, dup, with values 2 and 3 for the two dups.
        put(u"vimeo.com"_s, {expired, fresh, empty, first, other, second, otherPath});
        const auto text = test::waitTask(m_service->netscapeForUrl(u"https://vimeo.com/1"_s));
        QCOMPARE(namesIn(text), (QStringList{u"new"_s, u"dup"_s, u"other"_s, u"dup"_s}));
        QVERIFY(text->contains(u"\tdup\t2\n"_s));
        QVERIFY(text->contains(u"/x\tFALSE\t0\tdup\t3\n"_s));
    }

    void limits()
    {
        QList<NativeCookie> many;
        for (int i = 0; i < 2049; ++i)
            many.append(cookie(u"c%1"_s.arg(i), u".vimeo.com"_s));
        // Exactly 2048 cookies still pass; the full list of 2049 is one too many and fails as a
        // whole instead of being cut short.
        put(u"vimeo.com"_s, many.mid(0, 2048));
        QCOMPARE(namesIn(test::waitTask(m_service->netscapeForUrl(u"https://vimeo.com/1"_s))).size(), 2048);
        put(u"vimeo.com"_s, many);
        const auto error = test::failureOf(m_service->netscapeForUrl(u"https://vimeo.com/1"_s));
        QVERIFY(error);
        try {
            std::rethrow_exception(error);
        } catch (const CookieSnapshotLimitException& e) {
            QCOMPARE(QByteArray(e.what()), "cookie_snapshot_cookie_limit");
        }

        QStringList urls;
        // Nine hosts, h0 to h8, one more than the eight accepted further down.
        for (int i = 0; i < 9; ++i)
            urls.append(u"https://h%1.example.com/a"_s.arg(i));
        try {
            test::waitTask(m_service->netscapeForRequestUrls(urls, u"www.example.com"_s));
            // Reached only when nothing was thrown.
            QFAIL("nine hosts were accepted");
        } catch (const CookieSnapshotLimitException& e) {
            QCOMPARE(QByteArray(e.what()), "cookie_snapshot_host_limit");
        }
        // Letter case and user information do not make new hosts.
        m_store->asked.clear();
        urls = urls.mid(0, 8);
        // None of these may add to h0 to h7. The first is h0 in other letters, and the addresses
        // for h9 and h10 are passed over; counting either would make a ninth host and raise the
        // limit error instead of giving eight reads.
        urls << u"https://H0.EXAMPLE.com/b"_s << u"https://user:pw@h9.example.com/"_s << u"ftp://h10.example.com/"_s;
        test::waitTask(m_service->netscapeForRequestUrls(urls, u"www.example.com"_s));
        QCOMPARE(m_store->asked.size(), 8);
    }

    void requestUrlsOnlyForHostsTheOriginMaySpeakFor()
    {
        put(u"cdn.example.co.uk"_s, {cookie(u"cdn"_s, u"cdn.example.co.uk"_s)});
        put(u"www.youtube.com"_s, {cookie(u"LOGIN_INFO"_s)});
        const QStringList urls{u"https://cdn.example.co.uk/v.mp4"_s, u"https://www.youtube.com/watch?v=x"_s};
        QCOMPARE(namesIn(test::waitTask(m_service->netscapeForRequestUrls(urls, u"www.example.co.uk"_s))),
                 QStringList{u"cdn"_s});
        // The YouTube host was not even read, so its cookies did not leave the store.
        QCOMPARE(m_store->asked, QStringList{u"cdn.example.co.uk"_s});
        // Another owner under the same public suffix speaks for nobody here.
        QVERIFY(!test::waitTask(m_service->netscapeForRequestUrls(urls, u"attacker.co.uk"_s)));
        // A handoff whose origin nobody checked gets no cookies at all.
        QVERIFY(!test::waitTask(m_service->netscapeForRequestUrls(urls, std::nullopt)));
        QVERIFY(!test::waitTask(m_service->netscapeForRequestUrls(urls, u"  "_s)));
        // Still the single read from the first call: the three refused requests ended before
        // reaching the store.
        QCOMPARE(m_store->asked.size(), 1);
    }

    void readBudget()
    {
        put(u"vimeo.com"_s, {cookie(u"a"_s, u".vimeo.com"_s)});
        m_store->hold = true;
        // Two layers: the outer one tells whether the call has returned, the inner one holds the
        // text it returned, if any.
        std::optional<std::optional<QString>> answer;
        // The captured references live in the lambda object and not in the coroutine, so `asking`
        // has to outlive the task it starts. The same holds for `throwing` below.
        auto asking = [&]() -> QCoro::Task<> {
            auto reading = m_service->netscapeForUrl(u"https://vimeo.com/1"_s);
            answer = co_await std::move(reading);
        };
        // The task starts running at the call, so the read is already waiting when the timers are
        // moved.
        auto running = asking();
        // One millisecond short of the 3000 ms limit: no answer may have come yet. The single
        // millisecond added below completes it.
        m_timers->advance(std::chrono::milliseconds(2999));
        QCoreApplication::processEvents();
        QVERIFY(!answer);
        m_timers->advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(answer.has_value());
        // This method reports a timeout as no text; the variant ending in OrThrow raises an
        // exception for the same event.
        QVERIFY(!*answer);
        // The late answer is dropped.
        Q_EMIT m_store->released();

        std::exception_ptr thrown;
        auto throwing = [&]() -> QCoro::Task<> {
            try {
                auto reading = m_service->netscapeForDownloadUrlOrThrow(u"https://vimeo.com/1"_s);
                co_await std::move(reading);
            } catch (...) {
                // Kept for a check outside the coroutine, where QCOMPARE can return from the test
                // function.
                thrown = std::current_exception();
            }
        };
        auto runningThrow = throwing();
        // Well past the limit, yet the message below names the limit of 3000 ms and not the five
        // seconds that went by.
        m_timers->advance(std::chrono::seconds(5));
        QTRY_VERIFY(thrown);
        try {
            std::rethrow_exception(thrown);
        } catch (const WebViewCookieSnapshotTimeoutException& e) {
            QCOMPARE(QByteArray(e.what()), "WebView cookie capture timed out after 3000ms");
        }
        // The abandoned read still ends, with nothing left waiting.
        Q_EMIT m_store->released();
        // Equal numbers mean that each read that was started also got past its wait, including
        // those whose caller had given up.
        QTRY_COMPARE(m_store->answered, int(m_store->asked.size()));
    }

    void allPlatformCookiesInTableOrder()
    {
        // Stored in a different order from the expected result, to show that the order comes from
        // the site table and not from the store.
        put(u"x.com"_s, {cookie(u"auth_token"_s, u".x.com"_s)});
        put(u"www.youtube.com"_s, {cookie(u"LOGIN_INFO"_s), cookie(u"SAPISID"_s)});
        // Not a sign-in marker for Reddit, so that platform is missing from the result and two
        // remain.
        put(u"reddit.com"_s, {cookie(u"other"_s, u".reddit.com"_s)});
        WebViewCookieSnapshotService* service = m_service.get();
        const Instant now = m_clock->now();
        const auto cookies = test::waitTask(readAllPlatformCookies(
            [service](QString url) { return service->netscapeForUrl(std::move(url)); }, SiteDomains{}, now));
        QCOMPARE(cookies.size(), 2);
        QCOMPARE(cookies[0].platform, u"youtube"_s);
        QCOMPARE(cookies[1].platform, u"twitter"_s);
        QCOMPARE(cookies[1].savedAt, now);
        // The description must not give away what the cookie text contains.
        QVERIFY(!cookies[1].describe().contains(u"auth_token"_s));
    }
};

KORVEL_TEST_CLASS(CookieSnapshotsTest);
#include "tst_cookie_snapshots.moc"
