#include "core/utils/url/uri.h"
#include "features/browser/data/download_inbox_handler.h"
#include "features/browser/inbox_folder_fixture.h"
#include "support/app_log_capture.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::browser;
using namespace korvel::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// The expected acks further down spell this id out in their JSON, so changing it here means
// changing them too.
const QString handoff = u"Req-0001_abc"_s;
// Without kind, v, intent or recipe this goes to the legacy route. It must end in its closing
// brace, because acceptanceWindow cuts off exactly one byte to add a member.
const QByteArray flatRequest = "{\"url\":\"https://a.example/\"}";

// Routes that say which road a request took and answer it as a route does.
class RecordedRoutes final : public DownloadInboxRoutes {
public:
    // Holds one "route:id" entry per request in order of arrival, such as "legacy:Req-0001_abc".
    QStringList taken;

    QCoro::Task<> directFile(DownloadInboxHandling handling) override {
        return answer(u"file"_s, std::move(handling));
    }
    QCoro::Task<> envelope(DownloadInboxHandling handling) override {
        return answer(u"v2"_s, std::move(handling));
    }
    QCoro::Task<> legacy(DownloadInboxHandling handling) override {
        return answer(u"legacy"_s, std::move(handling));
    }

private:
    // Both parameters are taken by value so that they live in the coroutine's frame: the three
    // callers return the task without awaiting it, and a reference to their route text would
    // dangle after a suspension. The entry is noted before the first co_await, so it stands even
    // if the acknowledgement fails.
    QCoro::Task<> answer(QString route, DownloadInboxHandling handling) {
        taken << route + u':' + handling.handoffId();
        co_await handling.acknowledge(u"accepted"_s, u"queue_created"_s);
        co_await handling.complete();
    }
};

// The handler's initialiser reads the folder, the clock and the routes, so `clock` and `routes`
// must stay declared above `handler`; members are built in the order of their declaration.
struct Handoffs : InboxFolder {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<RecordedRoutes> routes = std::make_shared<RecordedRoutes>();
    std::shared_ptr<DownloadInboxHandler> handler =
        std::make_shared<DownloadInboxHandler>(support.path(), u"[korvel-dl]"_s, 99, clock, routes);

    // The query is joined on unescaped, so a test can pass percent escapes of its own. The wait
    // lets a test check the folder and the log as soon as this returns.
    void link(const QString& query) {
        waitTask(handler->handle(Uri::parse(u"korvel://download?"_s + query)));
    }
    // A failing QVERIFY here marks the test as failed but returns only from this helper; the
    // calling test runs on.
    void hand(const QString& id, const QByteArray& request) {
        QVERIFY(write(id + u".json"_s, request));
        link(u"id="_s + id);
    }
    // Reads the same clock as the handler, and that clock moves only when told to, so a deadline
    // of exactly "now" can be tested.
    qint64 nowMs() const { return toMillisecondsSinceEpoch(clock->now()); }
};

} // namespace

class DownloadInboxHandlerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A link the entry refuses touches no file and takes no id.
    void refusedLinks_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty id") << u"id="_s << u"[korvel-dl] deep link missing id"_s;
        QTest::newRow("dot") << u"id=Req.0001_abc"_s << u"[korvel-dl] invalid id"_s;
        QTest::newRow("7 characters") << u"id=abc1234"_s << u"[korvel-dl] invalid id"_s;
        // %2F stands for a slash, so the decoded id would be "../Req-0001_abc", a path that leaves
        // the folder.
        QTest::newRow("escaped slash") << u"id=..%2FReq-0001_abc"_s << u"[korvel-dl] invalid id"_s;
        // The byte FF occurs in no UTF-8 text, so this id cannot be decoded.
        QTest::newRow("not UTF-8") << u"id=Req-0001_ab%FF"_s << u"[korvel-dl] invalid id"_s;
    }
    void refusedLinks() {
        QFETCH(QString, query);
        QFETCH(QString, line);
        AppLogCapture log;
        Handoffs inbox;
        // The id with the dot has a file under its exact name, so that row is refused for the id
        // itself and not for a missing file. Two entries at the end mean that neither a claim nor
        // an ack was made.
        QVERIFY(inbox.write(u"Req.0001_abc.json"_s, "{}"));
        QVERIFY(inbox.write(handoff + u".json"_s, "{}"));
        inbox.link(query);
        QVERIFY2(log.text().contains(line), qPrintable(log.text()));
        QCOMPARE(inbox.entries().size(), 2);
        QVERIFY(inbox.routes->taken.isEmpty());
    }

    // A link before its file is tried again; once taken, a repeat does
    // nothing until 128 newer ids have pushed it out of memory.
    void anIdIsTakenOnceWhileRemembered() {
        AppLogCapture log;
        Handoffs inbox;
        // This link finds no file and must not be remembered, or the handover after it would be
        // ignored as a repeat.
        inbox.link(u"id="_s + handoff);
        QVERIFY(log.text().contains(u"[korvel-dl] inbox file missing or busy for "_s + handoff));
        inbox.hand(handoff, flatRequest);
        QCOMPARE(inbox.routes->taken, QStringList{u"legacy:"_s + handoff});
        QCOMPARE(inbox.entries(), QStringList{handoff + u".ack.json"_s});

        // The repeats leave this second file where it is; the last link of the test needs it to
        // have something to take.
        QVERIFY(inbox.write(handoff + u".json"_s, flatRequest));
        inbox.link(u"id="_s + handoff);
        QCOMPARE(inbox.routes->taken.size(), 1);
        // The first id and 127 others fill the memory of 128, so the repeat after the loop is
        // still ignored and 1 + 127 = 128 requests were taken. The padding gives distinct ids from
        // other000xyz to other126xyz.
        for (int i = 0; i < DownloadInboxHandler::kRememberedIds - 1; ++i)
            inbox.hand(u"other%1xyz"_s.arg(i, 3, 10, QLatin1Char('0')), flatRequest);
        inbox.link(u"id="_s + handoff);
        QCOMPARE(inbox.routes->taken.size(), DownloadInboxHandler::kRememberedIds);
        // The 129th id pushes out the oldest one. That is still the first id although it was
        // linked again just before, so a repeat does not renew its place.
        inbox.hand(u"one_more_id"_s, flatRequest);
        inbox.link(u"id="_s + handoff);
        QCOMPARE(inbox.routes->taken.last(), u"legacy:"_s + handoff);
    }

    void routes_data() {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QString>("route");
        // A kind of "file" wins over a version, so the order of the handler's checks matters here.
        QTest::newRow("file before v2") << QByteArray(R"({"kind":"file","v":2})") << u"file"_s;
        // It is enough that v is there: 3 takes the same road as 2.
        QTest::newRow("v") << QByteArray(R"({"v":3})") << u"v2"_s;
        QTest::newRow("intent") << QByteArray(R"({"intent":{}})") << u"v2"_s;
        // A member that is present but null still counts as present.
        QTest::newRow("recipe") << QByteArray(R"({"recipe":null})") << u"v2"_s;
        QTest::newRow("other kind") << QByteArray(R"({"kind":"page","url":"x"})") << u"legacy"_s;
        QTest::newRow("kind not text") << QByteArray(R"({"kind":1})") << u"legacy"_s;
        QTest::newRow("flat") << flatRequest << u"legacy"_s;
    }
    void routes() {
        QFETCH(QByteArray, request);
        QFETCH(QString, route);
        Handoffs inbox;
        inbox.hand(handoff, request);
        QCOMPARE(inbox.routes->taken, QStringList{route + u':' + handoff});
    }

    void acceptanceWindow_data() {
        QTest::addColumn<QString>("deadline");
        QTest::addColumn<bool>("open");
        QTest::newRow("absent") << QString() << true;
        QTest::newRow("null") << u"null"_s << true;
        // "now" is replaced in the test, because the rows are built before there is a clock to
        // read. The window is still open in the very millisecond of its deadline.
        QTest::newRow("this millisecond") << u"now"_s << true;
        QTest::newRow("later") << u"9999999999999"_s << true;
        QTest::newRow("past") << u"1"_s << false;
        QTest::newRow("zero") << u"0"_s << false;
        QTest::newRow("negative") << u"-5"_s << false;
        QTest::newRow("text") << u"\"123\""_s << false;
        QTest::newRow("fraction") << u"1.5"_s << false;
        // This is 2^64, one more than an unsigned 64-bit integer can hold. It closes the window
        // instead of passing for a distant deadline.
        QTest::newRow("beyond 64 bits") << u"18446744073709551616"_s << false;
    }
    // A closed window is answered and the claim goes; no route sees it.
    void acceptanceWindow() {
        QFETCH(QString, deadline);
        QFETCH(bool, open);
        Handoffs inbox;
        QByteArray request = flatRequest.chopped(1);
        if (!deadline.isEmpty())
            request += ",\"_acceptBeforeEpochMs\":" +
                       (deadline == u"now"_s ? QByteArray::number(inbox.nowMs()) : deadline.toUtf8());
        inbox.hand(handoff, request + '}');
        QCOMPARE(inbox.routes->taken.size(), open ? 1 : 0);
        // Either way only the ack is left: written by the route when the window is open, by the
        // handler when it is closed.
        QCOMPARE(inbox.entries(), QStringList{handoff + u".ack.json"_s});
        if (!open)
            QCOMPARE(
                inbox.bytesOf(handoff + u".ack.json"_s),
                R"({"v":1,"id":"Req-0001_abc","status":"rejected","code":"acceptance_deadline_expired"})");
    }

    // A request that cannot be read is answered, removed and forgotten, so
    // the companion can hand it over again under the same id.
    void anUnreadableRequestIsRejectedAndForgotten_data() {
        QTest::addColumn<QByteArray>("request");
        // Arrays nested kMaxRequestBytes deep and never closed have to end in an ordinary
        // rejection, not in an exhausted stack.
        QTest::newRow("bracket bomb") << QByteArray(DownloadInboxClaimStore::kMaxRequestBytes, '[');
        QTest::newRow("empty") << QByteArray();
        // Valid JSON, but a request has to be an object.
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("bad UTF-8") << QByteArray("{\"url\":\"\xff\"}");
    }
    void anUnreadableRequestIsRejectedAndForgotten() {
        QFETCH(QByteArray, request);
        AppLogCapture log;
        Handoffs inbox;
        inbox.hand(handoff, request);
        QVERIFY(log.text().contains(u"[korvel-dl] inbox read failed for "_s + handoff));
        QCOMPARE(inbox.entries(), QStringList{handoff + u".ack.json"_s});
        QCOMPARE(inbox.bytesOf(handoff + u".ack.json"_s),
                 R"({"v":1,"id":"Req-0001_abc","status":"rejected","code":"payload_read_failed"})");
        // An id that had been taken would be ignored here. That the route sees it shows the
        // rejection released the id, and the old ack does not stand in the way.
        inbox.hand(handoff, R"({"v":2})");
        QCOMPARE(inbox.routes->taken, QStringList{u"v2:"_s + handoff});
    }
};

KORVEL_TEST_CLASS(DownloadInboxHandlerTest);

#include "tst_download_inbox_handler.moc"
