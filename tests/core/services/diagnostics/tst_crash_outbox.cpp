/*
 * Checks how crash reports are kept as JSON files in a folder and what each kind of answer does to
 * them. The tests store reports with enqueue, then run drain against a backend facade or drainWith
 * against a sender of their own, and look at the files left behind. A delivered or refused report
 * loses its file, some failures add to its attempts count, and an unavailable backend leaves it as
 * it was. Reports get rising crash times, so the first file name is the oldest report.
 */
#include "backend_fixture.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/utils/async/detach.h"
#include "core/utils/process/latch.h"
#include "diagnostics_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// The consent callback reads this object's flag at each call, so a test can change consent between
// two steps. It captures this, so an Outbox must stay where it was built. Members are built in the
// order declared: clock comes before outbox and dir before folder, because the later ones use
// them.
struct Outbox {
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    bool consent = true;
    CrashOutbox outbox{clock};
    QString folder = dir.filePath(u"pending_crashes"_s);

    Outbox()
    {
        outbox.configure(folder, [this] { return consent; });
    }
    // Names written by enqueue begin with the crash time in microseconds, so sorting by name puts
    // the oldest report first for the dates used here.
    QStringList files() const { return QDir(folder).entryList({u"*.json"_s}, QDir::Files, QDir::Name); }
    Json content(const QString& name) const
    {
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::ReadOnly);
        return Json::parse(file.readAll().toStdString());
    }
    // Writes raw bytes without going through enqueue, so the content may be something the outbox
    // would not write itself. The folder is made here because no report may have been stored yet.
    void plant(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
};

Result<CrashResponse> accepted(const QString& id)
{
    CrashResponse response;
    response.id = id;
    return Result<CrashResponse>::success(response);
}

// An empty status is a network failure in which no HTTP answer arrived.
Result<CrashResponse> failedWith(std::optional<int> status)
{
    return Result<CrashResponse>::failure(AppException::network(u"failed"_s, status));
}

// Posts through the facade, then makes the fake backend accept what follows.
QCoro::Task<Result<CrashResponse>> refuseFirst(FakeBackend* backend, std::shared_ptr<BackendService> service,
                                               CrashSubmission submission)
{
    // The accepting answer is set only after this send has ended; set any earlier, it would accept
    // the first report too.
    auto sending = submitCrashSubmission(service, std::move(submission));
    Result<CrashResponse> result = co_await std::move(sending);
    backend->answerData("POST", "/crashes", Json{{"id", "c2"}, {"crash_group_id", "g"}});
    co_return result;
}

// Holds every send until the latch opens.
QCoro::Task<Result<CrashResponse>> heldSend(Latch* latch, int* calls, CrashSubmission submission)
{
    // Counted before the wait, so a test can see that a send has begun while it is still held.
    ++*calls;
    co_await latch->wait();
    co_return accepted(submission.localId);
}

} // namespace

class CrashOutboxTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileNamesAreSafeAndOrderedByCrashTime()
    {
        CrashSubmission submission = sampleSubmission(u"12:34/ab-c"_s, 5);
        // Second 5 gives 1704067205 seconds, written as microseconds. The colon and the slash of
        // the id become underscores, while the hyphen is kept.
        QCOMPARE(CrashOutbox::fileNameFor(submission), u"1704067205000000_12_34_ab-c.json"_s);
        const auto read = CrashSubmission::fromJson(submission.toJson());
        QVERIFY(read);
        QVERIFY(read->toJson() == submission.toJson());
    }

    void enqueueScrubsAndWritesPrivately()
    {
        Outbox o;
        CrashSubmission submission = sampleSubmission(u"a"_s);
        submission.errorMessage = u"failed for jane@example.com"_s;
        submission.diagnosticLog = u"line /home/jane/x\nok"_s;
        o.outbox.enqueue(submission);
        QCOMPARE(o.files().size(), 1);
        // The file itself is read back, which shows that addresses and paths are replaced before
        // anything reaches the disk.
        const Json stored = o.content(o.files().first());
        QVERIFY(stored["error_message"] == Json("failed for [EMAIL_REDACTED]"));
        QVERIFY(stored["diagnostic_log"] == Json("line [PATH_REDACTED]\nok"));
        // For a file of the current user Qt reports the same rights as both Owner and User, so
        // this is read and write for the owner and nothing for group or others.
        QCOMPARE(QFile::permissions(QDir(o.folder).filePath(o.files().first())),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    void withoutConsentNothingIsKeptOrSent()
    {
        Outbox o;
        o.outbox.enqueue(sampleSubmission(u"a"_s));
        // Withdrawing consent blocks new reports and sending, but does not delete what was stored
        // before: the file of the first report stays.
        o.consent = false;
        o.outbox.enqueue(sampleSubmission(u"b"_s, 1));
        QCOMPARE(o.files().size(), 1);
        int sent = 0;
        const int delivered = waitTask(o.outbox.drainWith(fakeSender([&](const CrashSubmission& s) {
            ++sent;
            return accepted(s.localId);
        })));
        QCOMPARE(delivered, 0);
        QCOMPARE(sent, 0);
        QCOMPARE(o.files().size(), 1);
    }

    void unconfiguredOutboxDoesNothing()
    {
        QTemporaryDir dir;
        // No folder has been configured, so all three calls must return without work, and the
        // drain reports 0 although its sender would accept anything.
        CrashOutbox outbox(std::make_shared<ManualClock>());
        outbox.enqueue(sampleSubmission(u"a"_s));
        QCOMPARE(waitTask(outbox.drainWith(fakeSender([](const CrashSubmission&) { return accepted(u"x"_s); }))), 0);
        outbox.clear();
    }

    void trimKeepsTwentyAndDropsOldFiles()
    {
        Outbox o;
        // 21 reports at seconds 0 to 20 are one more than the limit, so the one with the earliest
        // crash time goes.
        for (int i = 0; i < 21; ++i)
            o.outbox.enqueue(sampleSubmission(u"r"_s + QString::number(i), i));
        QCOMPARE(o.files().size(), 20);
        QVERIFY(!o.files().contains(CrashOutbox::fileNameFor(sampleSubmission(u"r0"_s, 0))));

        // A file last changed 7 days and 1 second ago goes at the next trim.
        const QString oldest = QDir(o.folder).filePath(o.files().first());
        QFile file(oldest);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Age is taken from the file's modification time and compared with the outbox's clock, so
        // the stamp is derived from the manual clock and not from the real time.
        const QDateTime stale = toUtcDateTime(o.clock->now() - CrashOutbox::maxAge - std::chrono::seconds(1));
        QVERIFY(file.setFileTime(stale, QFileDevice::FileModificationTime));
        file.close();
        o.outbox.enqueue(sampleSubmission(u"late"_s, 100));
        QCOMPARE(o.files().size(), 20);
        QVERIFY(!QFile::exists(oldest));
    }

    void unreadableFilesAreDroppedUncounted_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("a list") << QByteArray("[1,2]");
        QTest::newRow("broken json") << QByteArray("{\"kind\":");
        QTest::newRow("no kind") << QByteArray(R"({"crashed_at":"2024-01-01T00:00:00.000Z"})");
        QTest::newRow("bad time") << QByteArray(R"({"kind":"app_exception","crashed_at":"yesterday"})");
        // The build must be a string; a number there makes the whole report unreadable.
        QTest::newRow("wrong type") << QByteArray(R"({"kind":"app_exception","crashed_at":"2024-01-01T00:00:00Z","build":7})");
    }

    void unreadableFilesAreDroppedUncounted()
    {
        QFETCH(QByteArray, content);
        Outbox o;
        o.plant(u"1_bad.json"_s, content);
        // This name does not end in .json, so the drain must neither send nor delete it.
        o.plant(u"note.json.tmp"_s, "x");
        o.outbox.enqueue(sampleSubmission(u"good"_s));
        int sent = 0;
        const int delivered = waitTask(o.outbox.drainWith(fakeSender([&](const CrashSubmission& s) {
            ++sent;
            return accepted(s.localId);
        })));
        QCOMPARE(delivered, 1);
        // The bad file is removed without reaching the sender and without counting as delivered.
        QCOMPARE(sent, 1);
        QVERIFY(o.files().isEmpty());
        QVERIFY(QFile::exists(QDir(o.folder).filePath(u"note.json.tmp"_s)));
    }

    void refusedReportIsDroppedAndTheNextDelivered()
    {
        Outbox o;
        FacadeFixture f;
        auto service = f.service();
        // A 404 is a final refusal: the report is dropped, and the drain goes on to the next one.
        f.backend.answer("POST", "/crashes", {404, Json{{"success", false}, {"error", {{"message", "gone"}}}}, {}});
        o.outbox.enqueue(sampleSubmission(u"a"_s, 0));
        o.outbox.enqueue(sampleSubmission(u"b"_s, 1));
        QSignalSpy delivered(&o.outbox, &CrashOutbox::delivered);
        FakeBackend* backend = &f.backend;
        const int count = waitTask(o.outbox.drainWith(
            [backend, service](CrashSubmission s) { return refuseFirst(backend, service, std::move(s)); }));
        QCOMPARE(count, 1);
        QVERIFY(o.files().isEmpty());
        QCOMPARE(delivered.size(), 1);
        // The second argument of the signal is the backend's response. Only the accepted report
        // emits it, although both were sent.
        QCOMPARE(delivered[0][1].value<CrashResponse>().id, u"c2"_s);
        const auto sent = f.backend.requests("/crashes");
        QCOMPARE(sent.size(), size_t(2));
        QVERIFY(sent[1].body["kind"] == Json("app_exception"));
    }

    void serverFailureUsesOneAttemptOfFive()
    {
        Outbox o;
        FacadeFixture f;
        auto service = f.service();
        f.backend.answer("POST", "/crashes", {503, Json{{"success", false}}, {}});
        o.outbox.enqueue(sampleSubmission(u"a"_s, 0));
        o.outbox.enqueue(sampleSubmission(u"b"_s, 1));
        QCOMPARE(waitTask(o.outbox.drain(service)), 0);
        // A 503 ends the drain at once: two reports were waiting but one request was made, so the
        // newer one has no attempts entry.
        QCOMPARE(f.backend.count("/crashes"), size_t(1));
        QVERIFY(o.content(o.files().first())["attempts"] == Json(1));
        QVERIFY(!o.content(o.files().last()).contains("attempts"));
        // Each drain again stops at the oldest report, so three more bring its count from 1 to 4.
        for (int i = 0; i < 3; ++i)
            waitTask(o.outbox.drain(service));
        QVERIFY(o.content(o.files().first())["attempts"] == Json(4));
        // The fifth failure drops the report and the drain goes on.
        waitTask(o.outbox.drain(service));
        QCOMPARE(o.files().size(), 1);
        QVERIFY(o.content(o.files().first())["local_id"] == Json("b"));
        // The drain that dropped the first report went on to this one, which met the same 503 and
        // used its first attempt.
        QVERIFY(o.content(o.files().first())["attempts"] == Json(1));
    }

    void unavailableBackendStopsTheDrainUntouched_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("401") << 401;
        QTest::newRow("408") << 408;
        QTest::newRow("429") << 429;
        // 0 and -1 are not HTTP codes. The sender turns 0 into a failure without a status, and -1
        // into the failure that says diagnostic telemetry is disabled.
        QTest::newRow("no connection") << 0;
        QTest::newRow("consent refused") << -1;
    }

    void unavailableBackendStopsTheDrainUntouched()
    {
        QFETCH(int, status);
        Outbox o;
        o.outbox.enqueue(sampleSubmission(u"a"_s, 0));
        o.outbox.enqueue(sampleSubmission(u"b"_s, 1));
        const QStringList before = o.files();
        const Json first = o.content(before.first());
        int sent = 0;
        const int count = waitTask(o.outbox.drainWith(fakeSender([&](const CrashSubmission&) {
            ++sent;
            if (status < 0)
                return Result<CrashResponse>::failure(PlainException(QString::fromLatin1(kDiagnosticTelemetryDisabled)));
            return failedWith(status == 0 ? std::nullopt : std::optional<int>(status));
        })));
        QCOMPARE(count, 0);
        // The first failure stops the drain, so the second report is not tried. The comparison of
        // the stored JSON below shows that no attempt was charged either.
        QCOMPARE(sent, 1);
        QCOMPARE(o.files(), before);
        QVERIFY(o.content(before.first()) == first);
    }

    void unreachableLocalBackendKeepsTheReport()
    {
        Outbox o;
        UnreachableFacade f;
        o.outbox.enqueue(sampleSubmission(u"a"_s));
        // The connection fails before any HTTP answer, so the report is kept for a later drain.
        QCOMPARE(waitTask(o.outbox.drain(f.service)), 0);
        QCOMPARE(o.files().size(), 1);
    }

    void acceptedUnreadableAnswerCountsWithoutReceipt()
    {
        Outbox o;
        FacadeFixture f;
        auto service = f.service();
        // Status 200 means the report has arrived, so it counts and its file goes. The body gives
        // no readable response, so there is nothing to hand on and the signal is not emitted.
        f.backend.answer("POST", "/crashes", {200, Json("not an envelope"), {}});
        o.outbox.enqueue(sampleSubmission(u"a"_s));
        QSignalSpy delivered(&o.outbox, &CrashOutbox::delivered);
        QCOMPARE(waitTask(o.outbox.drain(service)), 1);
        QVERIFY(o.files().isEmpty());
        QCOMPARE(delivered.size(), 0);
    }

    void otherFailuresUseAnAttemptAndDoNotBlockTheQueue()
    {
        Outbox o;
        o.outbox.enqueue(sampleSubmission(u"a"_s, 0));
        o.outbox.enqueue(sampleSubmission(u"b"_s, 1));
        // Unlike a 503, a failure that does not come from the backend charges an attempt and lets
        // the drain continue, so one bad report cannot hold up those behind it.
        const int count = waitTask(o.outbox.drainWith(fakeSender([](const CrashSubmission& s) {
            if (s.localId == u"a"_s)
                return Result<CrashResponse>::failure(std::runtime_error("the report cannot be encoded"));
            return accepted(s.localId);
        })));
        QCOMPARE(count, 1);
        QCOMPARE(o.files().size(), 1);
        QVERIFY(o.content(o.files().first())["attempts"] == Json(1));
    }

    void drainsCoalesceIntoOneFollowUp()
    {
        Outbox o;
        o.outbox.enqueue(sampleSubmission(u"a"_s));
        Latch latch;
        int firstCalls = 0;
        int secondCalls = 0;
        int thirdCalls = 0;
        auto running = o.outbox.drainWith([&](CrashSubmission s) { return heldSend(&latch, &firstCalls, s); });
        std::optional<int> firstResult;
        std::vector<int> followUps;
        // Task and callback are parameters taken by value, so they live in the coroutine's frame.
        // The lambda captures nothing, which lets it be resumed without depending on its closure.
        auto watch = [](QCoro::Task<int> task, std::function<void(int)> done) -> QCoro::Task<> {
            done(co_await std::move(task));
        };
        detach(watch(std::move(running), [&](int n) { firstResult = n; }), nullptr);
        // The first drain has to be inside its sender before the others are asked for; only then
        // do they queue behind it.
        QTRY_COMPARE(firstCalls, 1);
        // Three requests wait behind the running drain, and the last two share a counter. They are
        // joined into one follow-up, which uses the sender of the first request in the queue, so
        // thirdCalls stays 0.
        for (int* calls : {&secondCalls, &thirdCalls, &thirdCalls}) {
            auto queued = o.outbox.drainWith([&latch, calls](CrashSubmission s) { return heldSend(&latch, calls, s); });
            detach(watch(std::move(queued), [&](int n) { followUps.push_back(n); }), nullptr);
        }
        // Stored after the first drain began, so that drain does not send it. The follow-up does,
        // which is why all three waiting calls get the result 1 from a single send.
        o.outbox.enqueue(sampleSubmission(u"b"_s, 1));
        latch.open();
        QTRY_COMPARE(followUps.size(), size_t(3));
        QCOMPARE(firstResult, std::optional<int>(1));
        QCOMPARE(followUps, (std::vector<int>{1, 1, 1}));
        QCOMPARE(firstCalls, 1);
        QCOMPARE(secondCalls, 1);
        QCOMPARE(thirdCalls, 0);
        QVERIFY(o.files().isEmpty());
    }

    void clearRemovesTheFolder()
    {
        Outbox o;
        o.outbox.enqueue(sampleSubmission(u"a"_s));
        o.outbox.clear();
        QVERIFY(!QDir(o.folder).exists());
        // Clearing removes the folder but not the configuration, so the next report creates the
        // folder again.
        o.outbox.enqueue(sampleSubmission(u"b"_s));
        QCOMPARE(o.files().size(), 1);
    }
};

KORVEL_TEST_CLASS(CrashOutboxTest);
#include "tst_crash_outbox.moc"
