#include "core/platform/timer_source.h"
#include "features/extraction/data/tiktok/tikwm_request_queue.h"
#include "features/youtube_search/domain/instagram_author_search.h"
#include "features/youtube_search/domain/tiktok_author_search.h"
#include "features/youtube_search/data/tiktok_author_search_data_source.h"
#include "features/youtube_search/presentation/creator_list_model.h"
#include "features/youtube_search/presentation/creator_search_notifiers.h"
#include "support/local_http_server.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <httplib.h>

#include <condition_variable>
#include <mutex>

using namespace korvel;
using namespace Qt::Literals::StringLiterals;
using korvel::test::waitTask;

namespace {

// Users go in as raw JSON, comma separated and without the brackets. The tail is pasted straight
// after the list's closing bracket, so it must start with a comma. The two closing braces end data
// and then the whole answer.
QByteArray resolverAnswer(const QByteArray& users, const QByteArray& tail = R"(,"cursor":20,"hasMore":true)") {
    return R"({"code":0,"data":{"user_list":[)" + users + "]" + tail + "}}";
}

// The extra text lands right after the nickname's closing quote, inside the user object, so it too
// must start with a comma. The counts come as one number and one text on purpose: 1500 and "42"
// are both forms the parser has to read.
QByteArray resolverUser(const QByteArray& handle, const QByteArray& extra = {}) {
    return R"({"user":{"uniqueId":")" + handle + R"(","nickname":"Name )" + handle + R"(")" + extra +
           R"(},"stats":{"followerCount":1500,"videoCount":"42"}})";
}

// Turns a failure into its message and a success into an empty string, so a row that expects no
// failure can hold QString() as its message. Exceptions of other types pass through and fail the
// test.
QString tiktokFailure(const std::function<void()>& run) {
    try {
        run();
    } catch (const TikTokAuthorSearchException& error) {
        return error.message();
    }
    return {};
}

// The resolver stand-in on loopback: two cursor pages for "cats", then
// whatever body the test sets.
struct ResolverEndpoint {
    test::LocalHttpServer server;
    // Guards asked, body and status, because the handler runs on a server thread while the test
    // runs on its own. A test that sets status or body does so before its first search.
    std::mutex lock;
    std::vector<std::string> asked;
    // When set, it replaces the two pages for any keyword and cursor. Unset, the cursor picks the
    // page, still sent with the status above.
    std::optional<std::string> body;
    int status = 200;

    ResolverEndpoint() {
        server.server().Get("/api/user/search", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard guard(lock);
            // Keyword and cursor are joined as "cats@20", which lets a test compare the whole
            // series of requests, in order, with one list.
            asked.push_back(request.get_param_value("keywords") + "@" + request.get_param_value("cursor"));
            response.status = status;
            if (body) {
                response.set_content(*body, "application/json");
                return;
            }
            // Cursor 0 gives alpha and Beta and points on to 20; any other cursor gives beta and
            // gamma and ends paging. The repeated handle in another case is there for the notifier
            // to drop.
            const bool first = request.get_param_value("cursor") == "0";
            const QByteArray page = first ? resolverAnswer(resolverUser("alpha") + "," + resolverUser("Beta"))
                                          : resolverAnswer(resolverUser("beta") + "," + resolverUser("gamma"), R"(,"cursor":40,"hasMore":false)");
            response.set_content(page.toStdString(), "application/json");
        });
        // Started after the route is registered, so the first request already finds its handler.
        server.start();
    }
    // Members are destroyed in reverse order, which leaves server for last. Stopping it here,
    // while the mutex and the recorded requests still exist, keeps a late handler from touching
    // destroyed members.
    ~ResolverEndpoint() { server.stop(); }
};

// A real data source wired to a loopback host. The probe callback holds a pointer to this object,
// so it has to stay where it was built. The source is declared last and therefore destroyed first,
// before the network client it was given by raw pointer.
struct ResolverClient {
    QNetworkAccessManager client;
    std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    std::shared_ptr<TimerSource> timers = std::make_shared<QtTimerSource>();
    QHash<QString, TikTokAuthorSearchDataSource::RedirectHead> redirects;
    QStringList probed;
    std::unique_ptr<TikTokAuthorSearchDataSource> source;

    explicit ResolverClient(const QString& host) {
        TikTokAuthorSearchDataSource::Options options;
        options.host = host;
        options.scheme = u"http"_s;
        options.client = &client;
        options.queue = std::make_shared<TikwmRequestQueue>(clock, timers);
        options.timers = timers;
        // Short links need https on TikTok hosts at every hop: a table of heads stands in.
        options.probeHead = [this](QUrl url) { return head(this, std::move(url)); };
        source = std::make_unique<TikTokAuthorSearchDataSource>(std::move(options));
    }
    // A static coroutine that takes its object and URL as parameters, because parameters are kept
    // in the coroutine frame, while the captures of a lambda coroutine live only as long as the
    // lambda itself. A URL missing from the table answers 404 with no location, so an unexpected
    // probe shows up as a failure.
    static QCoro::Task<TikTokAuthorSearchDataSource::RedirectHead> head(ResolverClient* self, QUrl url) {
        self->probed.append(url.toString());
        co_return self->redirects.value(url.toString(), {404, {}});
    }
};

// The resolver stand-in for a slow answer: the head and the first part of
// the body at once, each further part when the test releases it.
struct TricklingResolver {
    test::LocalHttpServer server;
    std::mutex lock;
    std::condition_variable wake;
    std::vector<std::string> parts;
    // Counts the parts allowed out, not the parts sent. Starting at 1 lets the first part go
    // without a release; with three parts the test then has to call release twice.
    size_t released = 1;
    bool ending = false;

    explicit TricklingResolver(std::vector<std::string> body) : parts(std::move(body)) {
        server.server().Get("/api/user/search", [this](const httplib::Request&, httplib::Response& response) {
            // Counts the parts sent for one request. The provider is called again for each part
            // and may outlive the handler, so the counter is shared with the lambda and not a
            // local of the handler.
            auto sent = std::make_shared<size_t>(0);
            // Not a text type, so the server sends each part as it comes instead of compressing the whole.
            response.set_chunked_content_provider("application/octet-stream", [this, sent](size_t, httplib::DataSink& sink) {
                std::unique_lock guard(lock);
                // Waits until one more part is allowed than has been sent: after the first part
                // both counts are 1, and a release makes it 2 against 1. The ten seconds are real
                // time and keep a server thread from waiting forever on a test that never
                // releases.
                wake.wait_for(guard, std::chrono::seconds(10), [&] { return ending || released > *sent; });
                if (ending || *sent >= parts.size()) {
                    sink.done();
                    return true;
                }
                const std::string part = parts.at((*sent)++);
                // The part was copied under the lock, so the write can go on without it and a slow
                // socket does not hold up release.
                guard.unlock();
                sink.write(part.data(), part.size());
                if (*sent == parts.size())
                    sink.done();
                return true;
            });
        });
        server.start();
    }
    // A provider may still be waiting for a part the test never released, as in the stalled row.
    // It is told to end and woken before the server stops, so that it does not have to sit out its
    // wait first.
    ~TricklingResolver() {
        {
            std::lock_guard guard(lock);
            ending = true;
        }
        wake.notify_all();
        server.stop();
    }
    void release() {
        {
            std::lock_guard guard(lock);
            ++released;
        }
        wake.notify_all();
    }
};

// A client that counts the body bytes its answers have brought so far.
class CountingClient final : public QNetworkAccessManager {
public:
    qint64 received = 0;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request, QIODevice* data) override {
        // Connecting here puts this slot ahead of any slot the caller connects later, as Qt calls
        // slots in the order of connection. If the reader ran first, bytesAvailable would already
        // be 0 and nothing would be counted.
        QNetworkReply* reply = QNetworkAccessManager::createRequest(operation, request, data);
        // Heard before the reader takes what came, which it takes whole.
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] { received += reply->bytesAvailable(); });
        return reply;
    }
};

// Both members empty means the search is still running, which is what the test polls for; a
// finished search fills one of them.
struct SearchOutcome {
    std::optional<TikTokAuthorSearchPage> page;
    std::optional<QString> failure;
};

// Runs a search without blocking the test, which has to move the clock in the meantime. The query
// is taken by value so the coroutine owns it, while source and outcome are plain pointers and must
// outlive the task.
QCoro::Task<> searchInto(TikTokAuthorSearchDataSource* source, QString query, SearchOutcome* outcome) {
    try {
        auto searching = source->search(std::move(query));
        outcome->page = co_await std::move(searching);
    } catch (const TikTokAuthorSearchException& error) {
        outcome->failure = error.message();
    }
}

QCoro::Task<TikTokAuthorSearchPage> timedOutSearch(QStringList* asked, QString query) {
    asked->append(query);
    throw TikTokAuthorSearchException(u"TikTok search timed out"_s);
    // Never reached, but the keyword makes this function a coroutine. The exception is thereby
    // stored in the task and surfaces when the task is awaited, as a failed network search would,
    // and not at the call.
    co_return {};
}

// Stands in for short link resolving where the input is no short link: the text comes back as
// typed.
QCoro::Task<QString> unchangedQuery(QString query) {
    co_return query;
}

} // namespace

// Qt Test runs a slot once for each row that the slot of the same name with _data added sets up.
// The tables therefore hold the edge cases and the plain slots hold the checks.
class CreatorSearchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void exactTikTokAuthors_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("handle");
        QTest::addColumn<QString>("keyword");
        // An empty handle column means no exact author is expected, while the keyword column is
        // checked for every row. Blanks around the input and a leading @ are dropped from the
        // keyword even when the handle itself is refused, as with "@a".
        QTest::newRow("at handle") << u" @some.handle "_s << u"some.handle"_s << u"some.handle"_s;
        QTest::newRow("bare word is a keyword") << u"some.handle"_s << QString() << u"some.handle"_s;
        QTest::newRow("profile url") << u"https://www.tiktok.com/@maker"_s << u"maker"_s << u"maker"_s;
        QTest::newRow("video path") << u"tiktok.com/@maker/video/123"_s << u"maker"_s << u"maker"_s;
        QTest::newRow("no at segment") << u"https://www.tiktok.com/foryou"_s << QString()
                                       << u"https://www.tiktok.com/foryou"_s;
        QTest::newRow("one character") << u"@a"_s << QString() << u"a"_s;
        // The alphabet up to y is 25 letters, one of the lengths refused as a handle; a single
        // letter is refused as well. Both still work as keywords.
        QTest::newRow("25 characters") << u"@abcdefghijklmnopqrstuvwxy"_s << QString()
                                       << u"abcdefghijklmnopqrstuvwxy"_s;
        QTest::newRow("another site") << u"https://example.com/@maker"_s << QString()
                                      << u"https://example.com/@maker"_s;
    }
    void exactTikTokAuthors() {
        QFETCH(QString, input);
        QFETCH(QString, handle);
        QFETCH(QString, keyword);
        const auto exact = TikTokAuthorSearch::exactAuthorFromInput(input);
        QCOMPARE(exact ? exact->uniqueId : QString(), handle);
        if (exact) {
            QCOMPARE(exact->nickname, u"@"_s + handle);
            QCOMPARE(exact->profileUrl, u"https://www.tiktok.com/@"_s + handle);
        }
        QCOMPARE(TikTokAuthorSearch::normalizedKeyword(input), keyword);
    }

    // Two kinds of failure are told apart. Bytes that are not UTF-8 or not a JSON object count as
    // invalid data; a proper object whose code is not 0, or whose data is no object, counts as the
    // service being unavailable.
    void resolverAnswersThatFail_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        const QString invalid = u"TikTok search returned invalid data"_s;
        const QString unavailable = u"TikTok search is temporarily unavailable"_s;
        // The byte C3 opens a two-byte UTF-8 character, but 28 is an ordinary bracket and cannot
        // continue it. The rest of the body is well formed, so the encoding alone causes the
        // failure.
        QTest::newRow("invalid utf-8") << QByteArray("{\"code\":0,\"data\":{\"x\":\"\xC3\x28\"}}") << invalid;
        QTest::newRow("top-level array") << QByteArray("[1,2]") << invalid;
        QTest::newRow("not json") << QByteArray("<html>") << invalid;
        QTest::newRow("code missing") << QByteArray(R"({"data":{}})") << unavailable;
        QTest::newRow("code 1") << QByteArray(R"({"code":1,"data":{}})") << unavailable;
        QTest::newRow("data no object") << QByteArray(R"({"code":0,"data":[]})") << unavailable;
    }
    void resolverAnswersThatFail() {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QCOMPARE(tiktokFailure([&] { TikTokAuthorSearch::parsePage(body, 0); }), message);
    }

    void pagesReadTheirCreators() {
        // "0" as text counts as 0; a second handle differing in case is dropped.
        const QByteArray body =
            R"({"code":"0","data":{"user_list":[)"
            R"({"user":{"uniqueId":" Maker ","id":77,"nickname":"","signature":"  hi  ","verified":true,)"
            R"("avatarMedium":"https://img.example/a.jpg","avatarThumb":"https://img.example/t.jpg"},)"
            R"("stats":{"followerCount":2.9,"videoCount":"12"}},)"
            R"({"user":{"uniqueId":"maker"}},)"
            R"({"user":{"uniqueId":"other","avatarMedium":"","avatarThumb":"https://img.example/t.jpg",)"
            R"("privateAccount":true}},)"
            R"({"user":{"uniqueId":"plain","avatarThumb":"http://img.example/t.jpg"},"stats":5},)"
            R"({"user":{"uniqueId":""}}, 3, {"user":"x"}],"hasMore":true}})";
        const TikTokAuthorSearchPage page = TikTokAuthorSearch::parsePage(body, 10);
        // Seven entries go in and three come out: Maker, other and plain. The second maker is a
        // repeat, one handle is empty, one entry is a number and the last has text where the user
        // object belongs.
        QCOMPARE(page.authors.size(), 3);
        const TikTokAuthorSearchResult& first = page.authors.at(0);
        QCOMPARE(first.uniqueId, u"Maker"_s);
        QCOMPARE(first.id, u"77"_s);
        // An empty nickname is replaced by the handle with an @ in front.
        QCOMPARE(first.nickname, u"@Maker"_s);
        QCOMPARE(first.bio, std::optional<QString>(u"hi"_s));
        QVERIFY(first.isVerified);
        QCOMPARE(first.avatarUrl, std::optional<QString>(u"https://img.example/a.jpg"_s));
        // Fractions are cut off, not rounded: 2.9 followers count as 2.
        QCOMPARE(first.followerCount, std::optional<qint64>(2));
        QCOMPARE(first.videoCount, std::optional<qint64>(12));
        // An empty avatarMedium gives none, without falling back.
        QCOMPARE(page.authors.at(1).avatarUrl, std::nullopt);
        QVERIFY(page.authors.at(1).isPrivate);
        // The thumbnail is a plain http address here, and it is not taken as an avatar. The stats
        // of this entry are a number, not an object, which leaves the counts unknown instead of 0.
        QCOMPARE(page.authors.at(2).avatarUrl, std::nullopt);
        QCOMPARE(page.authors.at(2).followerCount, std::nullopt);
        // No cursor in the answer: the request's cursor plus the creators taken.
        QCOMPARE(page.cursor, 13);
        QVERIFY(page.hasMore);
        // A cursor that does not move on ends paging.
        QVERIFY(!TikTokAuthorSearch::parsePage(resolverAnswer(resolverUser("a1"), R"(,"cursor":5,"hasMore":true)"), 5).hasMore);
        // With no creators and no cursor in the answer, the next cursor is 0 + 0, the same as the
        // request's, so paging ends although the answer says there is more.
        QVERIFY(!TikTokAuthorSearch::parsePage(resolverAnswer({}, R"(,"hasMore":true)"), 0).hasMore);
    }

    void compactCounts_data() {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("999") << qint64(999) << u"999"_s;
        QTest::newRow("1000") << qint64(1000) << u"1.0K"_s;
        QTest::newRow("1500") << qint64(1500) << u"1.5K"_s;
        // The unit is picked before rounding: 999999 is below a million, so it is divided by 1000,
        // and 999.999 rounds to 1000.0 with the K kept.
        QTest::newRow("999999") << qint64(999999) << u"1000.0K"_s;
        QTest::newRow("2.5M") << qint64(2500000) << u"2.5M"_s;
        QTest::newRow("1B") << qint64(1000000000) << u"1.0B"_s;
    }
    void compactCounts() {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        // A locale with a decimal comma keeps the dot.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::German));
        QCOMPARE(compactCount(count), text);
        QLocale::setDefault(previous);
    }

    void instagramInput_data() {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("username");
        QTest::newRow("name") << u"Some.Name"_s << u"Some.Name"_s;
        QTest::newRow("one at") << u"@Some.Name"_s << u"Some.Name"_s;
        QTest::newRow("two ats") << u"@@name"_s << QString();
        QTest::newRow("url") << u"https://www.instagram.com/some.name/"_s << u"some.name"_s;
        QTest::newRow("url without scheme") << u"instagram.com/some.name/reels"_s << u"some.name"_s;
        QTest::newRow("posts") << u"https://instagram.com/some.name/posts/"_s << u"some.name"_s;
        // A profile URL may carry reels or posts after the name, but tagged is refused, so the
        // whole URL gives no profile.
        QTest::newRow("other segment") << u"https://instagram.com/some.name/tagged"_s << QString();
        QTest::newRow("post path") << u"https://www.instagram.com/p/Cabc123/"_s << QString();
        QTest::newRow("reserved any case") << u"EXPLORE"_s << QString();
        QTest::newRow("30 characters") << QString(30, u'a') << QString(30, u'a');
        QTest::newRow("31 characters") << QString(31, u'a') << QString();
        QTest::newRow("hyphen") << u"some-name"_s << QString();
        QTest::newRow("space") << u"some name"_s << QString();
        QTest::newRow("other site") << u"https://example.com/someone"_s << QString();
        // Dots are allowed in a username, so a bare domain passes as a name; the same site written
        // with a scheme and path is refused above.
        QTest::newRow("bare domain") << u"example.com"_s << u"example.com"_s;
    }
    void instagramInput() {
        QFETCH(QString, input);
        QFETCH(QString, username);
        const auto profile = InstagramAuthorSearch::exactAuthorFromInput(input);
        QCOMPARE(profile ? profile->username : QString(), username);
        if (profile) {
            // The id is lowercase so that spellings of one name share it, while the shown name and
            // the URL keep the case typed.
            QCOMPARE(profile->id, username.toLower());
            QCOMPARE(profile->displayName, u"@"_s + username);
            QCOMPARE(profile->profileUrl, u"https://www.instagram.com/"_s + username + u"/"_s);
        }
        InstagramAuthorSearchNotifier notifier;
        notifier.search(input);
        // The search finishes within the call, so the state can be read without waiting. It holds
        // either the one profile or the error, never both.
        QCOMPARE(notifier.state().authors.size(), profile ? 1 : 0);
        QCOMPARE(notifier.state().error.has_value(), !profile);
        if (!profile)
            QCOMPARE(*notifier.state().error,
                     u"InstagramAuthorSearchException: Enter an Instagram profile URL or exact @username"_s);
    }

    // Short links are followed head by head and must stay on https TikTok hosts.
    void shortLinks_data() {
        // The first entry is the link as typed. Later ones read "[url] status [location]", where a
        // missing URL means the hop before it, or the typed link, is the one answering. The
        // outcome is the resolved link or the failure message.
        QTest::addColumn<QStringList>("chain");
        QTest::addColumn<QString>("outcome");
        const QString start = u"https://vm.tiktok.com/ZMabc/"_s;
        QTest::newRow("to a profile") << QStringList{start, u"302 https://www.tiktok.com/@maker?lang=en"_s}
                                      << u"https://www.tiktok.com/@maker?lang=en"_s;
        QTest::newRow("relative hop")
            << QStringList{start, u"301 /t/next"_s, u"https://vm.tiktok.com/t/next 307 https://m.tiktok.com/@maker"_s}
            << u"https://m.tiktok.com/@maker"_s;
        QTest::newRow("to http") << QStringList{start, u"302 http://www.tiktok.com/@maker"_s}
                                 << u"TikTok short link redirected outside TikTok"_s;
        QTest::newRow("to another host") << QStringList{start, u"302 https://example.com/@maker"_s}
                                         << u"TikTok short link redirected outside TikTok"_s;
        QTest::newRow("no location") << QStringList{start, u"302"_s}
                                     << u"TikTok short link redirected outside TikTok"_s;
        QTest::newRow("not a redirect") << QStringList{start, u"200"_s} << u"TikTok short link returned HTTP 200"_s;
        // The link points back at itself, so following it would never end. The check on the number
        // of probes below holds the resolver to five heads at most.
        QTest::newRow("loop") << QStringList{start, u"302 https://vm.tiktok.com/ZMabc/"_s}
                              << u"TikTok short link had too many redirects"_s;
        QTest::newRow("typed without scheme") << QStringList{u"vm.tiktok.com/ZMabc/"_s} << u"vm.tiktok.com/ZMabc/"_s;
    }
    void shortLinks() {
        QFETCH(QStringList, chain);
        QFETCH(QString, outcome);
        ResolverClient source(u"127.0.0.1:1"_s);
        QString current = chain.first();
        for (const QString& hop : chain.mid(1)) {
            QStringList parts = hop.split(u' ');
            if (parts.first().startsWith(u"https://"_s))
                current = parts.takeFirst();
            source.redirects.insert(current, {parts.first().toInt(), parts.value(1)});
        }
        QString resolved;
        try {
            resolved = waitTask(source.source->resolveShortLink(chain.first()));
        } catch (const TikTokAuthorSearchException& error) {
            resolved = error.message();
        }
        QCOMPARE(resolved, outcome);
        QVERIFY(source.probed.size() <= 5);
    }

    // Over loopback: the first page, then the next through the notifier,
    // with a handle the second page repeats in another case left out.
    void notifierPagesThroughTheResolver() {
        ResolverEndpoint endpoint;
        ResolverClient source(endpoint.server.baseUrl().mid(7));
        TikTokAuthorSearchNotifier notifier(
            [&](QString query) { return source.source->resolveShortLink(query); },
            [&](QString query, qint64 cursor) { return source.source->search(query, cursor); });
        waitTask(notifier.search(u" cats "_s));
        QCOMPARE(notifier.state().query, u"cats"_s);
        QCOMPARE(notifier.state().authors.size(), 2);
        QVERIFY(notifier.state().hasMore);
        // Takes no cursor: the notifier remembers the 20 from the first page, which the request
        // list at the end confirms with "cats@20".
        waitTask(notifier.loadMore());
        QStringList handles;
        for (const auto& author : notifier.state().authors)
            handles.append(author.uniqueId);
        QCOMPARE(handles, (QStringList{u"alpha"_s, u"Beta"_s, u"gamma"_s}));
        QVERIFY(!notifier.state().hasMore);
        QCOMPARE(endpoint.asked, (std::vector<std::string>{"cats@0", "cats@20"}));
    }

    // The resolver down, refusing or oversized: an exact handle still gives
    // its one creator; a keyword gives the failure.
    void resolverFailures_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bodySize");
        QTest::addColumn<QString>("message");
        QTest::newRow("http 503") << 503 << 0 << u"TikTok search returned HTTP 503"_s;
        // 2 << 20 is 2097152 bytes, so this row sends 2097153 and the next exactly the limit. A
        // size of 0 leaves the endpoint's own pages in place.
        QTest::newRow("one byte over 2 MiB") << 200 << (2 << 20) + 1 << u"TikTok search response was too large"_s;
        QTest::newRow("exactly 2 MiB") << 200 << (2 << 20) << QString();
    }
    void resolverFailures() {
        QFETCH(int, status);
        QFETCH(int, bodySize);
        QFETCH(QString, message);
        ResolverEndpoint endpoint;
        endpoint.status = status;
        if (bodySize > 0) {
            // Padded with trailing blanks, which JSON allows.
            std::string body = resolverAnswer(resolverUser("big")).toStdString();
            body.resize(size_t(bodySize), ' ');
            endpoint.body = body;
        }
        ResolverClient source(endpoint.server.baseUrl().mid(7));
        const QString got = tiktokFailure([&] { waitTask(source.source->search(u"cats"_s)); });
        QCOMPARE(got, message);
        const TikTokAuthorSearchPage exact = waitTask(source.source->search(u"@some.handle"_s));
        QCOMPARE(exact.authors.size(), 1);
        // When the resolver answers, its creator is taken even for an exact handle, here "big".
        // The creator built from the typed handle steps in only after a failure.
        QCOMPARE(exact.authors.first().uniqueId, message.isEmpty() ? u"big"_s : u"some.handle"_s);
    }

    // The head must come within 20 s, and then no pause of the body may
    // last 20 s; the answer as a whole may take longer.
    void aSlowAnswerIsBoundedByItsPauses_data() {
        QTest::addColumn<bool>("stalls");
        QTest::newRow("two pauses of 15 s") << false;
        QTest::newRow("one pause of 20 s") << true;
    }
    void aSlowAnswerIsBoundedByItsPauses() {
        QFETCH(bool, stalls);
        const std::string body = resolverAnswer(resolverUser("slow")).toStdString();
        const size_t third = body.size() / 3;
        // The last part takes what the division leaves over: 100 bytes would be cut into 33, 33
        // and 34.
        TricklingResolver resolver({body.substr(0, third), body.substr(third, third), body.substr(2 * third)});
        CountingClient client;
        auto timers = std::make_shared<test::ManualTimerSource>(std::make_shared<test::ManualClock>());
        TikTokAuthorSearchDataSource::Options options;
        options.host = resolver.server.baseUrl().mid(7);
        options.scheme = u"http"_s;
        options.client = &client;
        // The queue runs on real time while the data source gets the manual timers. Advancing the
        // manual clock thus moves the source's time limits and nothing else.
        options.queue = std::make_shared<TikwmRequestQueue>(std::make_shared<SystemClock>(),
                                                            std::make_shared<QtTimerSource>());
        options.timers = timers;
        TikTokAuthorSearchDataSource source(std::move(options));
        SearchOutcome outcome;
        QCoro::Task<> running = searchInto(&source, u"cats"_s, &outcome);

        // Waits until the first part is in, so the pause measured next is one within the body and
        // not the wait for the head.
        QTRY_COMPARE(client.received, qint64(third));
        if (stalls) {
            timers->advance(std::chrono::seconds(20));
            QTRY_VERIFY(outcome.failure.has_value());
            QCOMPARE(*outcome.failure, u"TikTok search timed out"_s);
            return;
        }
        // 30 s in all, never 20 s without a word.
        for (size_t part = 2; part <= 3; ++part) {
            // Fifteen seconds stay under the limit, and the part released next has to start the
            // count anew. If it did not, the second round would reach 30 s and the search would
            // fail.
            timers->advance(std::chrono::seconds(15));
            QVERIFY(!outcome.failure);
            resolver.release();
            QTRY_COMPARE(client.received, qint64(part == 3 ? body.size() : 2 * third));
        }
        QTRY_VERIFY(outcome.page.has_value() || outcome.failure.has_value());
        QVERIFY2(!outcome.failure, qPrintable(outcome.failure.value_or(QString())));
        QCOMPARE(outcome.page->authors.size(), 1);
        QCOMPARE(outcome.page->authors.first().uniqueId, u"slow"_s);
    }

    void notifierFallsBackAndDropsStaleAnswers() {
        QStringList asked;
        TikTokAuthorSearchNotifier notifier(&unchangedQuery, [&asked](QString query, qint64) {
            // The query is passed on to a coroutine function, so the task owns its text once this
            // lambda has returned.
            return timedOutSearch(&asked, std::move(query));
        });
        waitTask(notifier.search(u"@some.handle"_s));
        // The search timed out, yet the exact handle alone gives a creator, and the failure is
        // kept out of the state.
        QCOMPARE(notifier.state().authors.size(), 1);
        QCOMPARE(notifier.state().error, std::nullopt);
        QVERIFY(!notifier.state().hasMore);
        waitTask(notifier.search(u"cats"_s));
        QCOMPARE(notifier.state().error,
                 std::optional<QString>(u"TikTokAuthorSearchException: TikTok search timed out"_s));
        QVERIFY(notifier.state().authors.isEmpty());
        // Nothing to retry without creators.
        waitTask(notifier.retryLoadMore());
        // One request for the handle and one for the keyword; the retry sent none.
        QCOMPARE(asked.size(), 2);
    }
};

KORVEL_TEST_CLASS(CreatorSearchTest);

#include "tst_creator_search.moc"
