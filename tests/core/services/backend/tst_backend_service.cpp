/*
 * Checks the requests the backend service sends and how it reads the answers, using a real client
 * against the fake backend. Tests script an answer for a route, call the service, then compare the
 * recorded body, query or path and the returned result. Several comparisons are made on the dumped
 * text, so they fix the order of the keys as well as the values. Consent, length limits, redaction
 * and malformed answers are covered along the way.
 */
#include "backend_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <QTimeZone>

using namespace korvel;
using namespace korvel::test;

namespace {

QString failureText(const std::exception_ptr& error)
{
    return errorText(error);
}

} // namespace

class BackendServiceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Mail addresses are replaced both in the message and inside the metadata, which is itself
    // JSON in a string. The metadata must still parse after that, so only the address changes and
    // the quotes around it stay. The url key is sent even though it is empty.
    void downloadErrorBody()
    {
        FacadeFixture f;
        auto service = f.service();
        DownloadErrorReport report{QStringLiteral("network_error"), QStringLiteral("failed for ann@example.com"),
                                   QStringLiteral("extraction"), QStringLiteral("{\"site\":\"x\",\"user\":\"ann@example.com\"}"),
                                   QStringLiteral("youtube")};
        const Result<bool> sent = waitTask(service->submitDownloadError(report));
        // True means the report was sent. With consent off the call also succeeds, but holds
        // false, as the consent matrix shows.
        QCOMPARE(sent.dataOrNull(), std::optional<bool>(true));
        const auto requests = f.backend.requests("/analytics/download-errors");
        QCOMPARE(requests.size(), size_t(1));
        const Json& body = requests[0].body;
        QCOMPARE(QString::fromStdString(body.dump()),
                 QStringLiteral("{\"url\":\"\",\"platform\":\"youtube\",\"error_code\":\"network_error\","
                                "\"error_phase\":\"extraction\",\"error_message\":\"failed for [EMAIL_REDACTED]\","
                                "\"metadata\":\"{\\\"site\\\":\\\"x\\\",\\\"user\\\":\\\"[EMAIL_REDACTED]\\\"}\"}"));
    }

    // Redaction reaches into the event_data string too, while the keys and the event type go
    // through unchanged.
    void trackEventsBody()
    {
        FacadeFixture f;
        auto service = f.service();
        Json event{{"event_type", "download_start"}, {"event_data", "{\"mail\":\"bob@example.org\"}"}};
        QVERIFY(waitTask(service->trackEvents({event})).isSuccess());
        const auto requests = f.backend.requests("/analytics/events");
        QCOMPARE(requests.size(), size_t(1));
        QCOMPARE(QString::fromStdString(requests[0].body.dump()),
                 QStringLiteral("{\"events\":[{\"event_type\":\"download_start\","
                                "\"event_data\":\"{\\\"mail\\\":\\\"[EMAIL_REDACTED]\\\"}\"}]}"));
    }

    // The first two columns are the switches, the other three what should be sent. Diagnostics
    // consent alone lets events through as well, so eventsSent is false only when both switches
    // are off.
    void consentMatrix_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::addColumn<bool>("usage");
        QTest::addColumn<bool>("downloadErrorSent");
        QTest::addColumn<bool>("eventsSent");
        QTest::addColumn<bool>("crashSent");
        QTest::newRow("both on") << true << true << true << true << true;
        QTest::newRow("usage only") << false << true << false << true << false;
        QTest::newRow("diagnostics only") << true << false << true << true << true;
        QTest::newRow("both off") << false << false << false << false << false;
    }
    void consentMatrix()
    {
        QFETCH(bool, crash);
        QFETCH(bool, usage);
        QFETCH(bool, downloadErrorSent);
        QFETCH(bool, eventsSent);
        QFETCH(bool, crashSent);
        FacadeFixture f;
        f.consent->set(crash, usage);
        // Scripted because the default answer has null data, while these two calls read fields
        // from it.
        f.backend.answerData("POST", "/crashes", Json{{"id", "c1"}});
        f.backend.answerData("POST", "/crashes/status", Json{{"items", nullptr}});
        auto service = f.service();

        // Missing consent is no failure for error reports and events: the result is a success
        // holding false, and no request goes out.
        const Result<bool> report = waitTask(service->submitDownloadError({}));
        QCOMPARE(report.dataOrNull(), std::optional<bool>(downloadErrorSent));
        const Result<bool> events = waitTask(service->trackEvents({Json{{"event_type", "x"}}}));
        QCOMPARE(events.dataOrNull(), std::optional<bool>(eventsSent));

        CrashReportRequest crashReport;
        crashReport.severity = QStringLiteral("error");
        // Unlike those two, a crash report without consent comes back as a failure whose text
        // contains the marker checked below.
        const auto withoutChoice = waitTask(service->submitCrash(crashReport));
        QCOMPARE(withoutChoice.isSuccess(), crashSent);
        if (!crashSent)
            QVERIFY(failureText(withoutChoice.exceptionOrNull()).contains(QString::fromLatin1(kDiagnosticTelemetryDisabled)));
        crashReport.userChoice = true;
        QVERIFY(waitTask(service->submitCrash(crashReport)).isSuccess()); // the user's choice goes out anyway
        // The status request follows the crash switch alone; the user's choice for one report
        // doesn't open it.
        const auto status = waitTask(service->getCrashStatus({QStringLiteral("c1")}));
        QCOMPARE(status.isSuccess(), crash);

        QCOMPARE(f.backend.count("/analytics/download-errors"), size_t(downloadErrorSent));
        QCOMPARE(f.backend.count("/analytics/events"), size_t(eventsSent));
        // One request for the user's choice, plus one more if consent let the first report
        // through: 2 with the crash switch on, 1 with it off.
        QCOMPARE(f.backend.count("/crashes"), size_t(crashSent) + 1);
        QCOMPARE(f.backend.count("/crashes/status"), size_t(crash));
    }

    // Long fields are cut, not rejected: the 25-character build to 20, the 600-character signature
    // to 500 and the 60-character system version to 50. Fields that have no value are left out of
    // the body.
    void crashPayloadLimits()
    {
        FacadeFixture f;
        auto service = f.service();
        CrashReportRequest report;
        report.severity = QStringLiteral("fatal");
        report.stackTrace = QStringLiteral("at main()");
        report.build = QStringLiteral("1234567890123456789012345");
        report.nativeSignature = QString(600, QLatin1Char('s'));
        // 03:04:05 at one hour ahead of UTC, so the payload must say 02:04:05Z.
        report.crashedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), QTimeZone(3600));
        BackendFacts facts = f.facts();
        facts.osVersion = QString(60, QLatin1Char('o'));
        // Builds the body directly, without sending it, on a service of its own because the facts
        // differ from the fixture's.
        const Json body = BackendService(f.client, f.consent, facts).crashPayload(report);
        QCOMPARE(QString::fromStdString(body["build"].get<std::string>()), QStringLiteral("12345678901234567890"));
        QCOMPARE(body["native_signature"].get<std::string>().size(), size_t(500));
        QCOMPARE(body["os_version"].get<std::string>().size(), size_t(50));
        QCOMPARE(body["crashed_at"].get<std::string>(), std::string("2026-01-02T02:04:05.000Z"));
        QCOMPARE(body["kind"].get<std::string>(), std::string(kAppCrashKind));
        // The message was never set, so its key is absent rather than empty.
        QVERIFY(!body.contains("error_message"));
        QCOMPARE(body.begin().key(), std::string("stack_trace"));

        // A build of nothing but spaces counts as no build and removes the key.
        report.build = QStringLiteral("   ");
        QVERIFY(!service->crashPayload(report).contains("build"));
    }

    // The crash body as the server receives it names the system this build
    // runs on, in its place among the keys.
    void postedCrashBodyNamesThisPlatform()
    {
        FacadeFixture f;
        f.backend.answerData("POST", "/crashes", Json{{"id", "c1"}});
        CrashReportRequest report;
        report.severity = QStringLiteral("fatal");
        report.stackTrace = QStringLiteral("at main()");
        report.errorMessage = QStringLiteral("boom");
        QVERIFY(waitTask(f.service()->submitCrash(report)).isSuccess());
        const auto seen = f.backend.requests("/crashes");
        QCOMPARE(seen.size(), size_t(1));
        const Json& body = seen.front().body;
        // The expected name holds for a build made on Linux.
        QCOMPARE(body["os"].get<std::string>(), std::string("linux"));
        QCOMPARE(body["os_version"].get<std::string>(), std::string("Debian 12"));
        QStringList keys;
        for (auto it = body.begin(); it != body.end(); ++it)
            keys << QString::fromStdString(it.key());
        // The list is in sending order. "build" and "crashed_at" are there although the report
        // sets neither, so the service fills them in; native_signature was not set either and is
        // absent.
        QCOMPARE(keys, (QStringList{"stack_trace", "error_message", "app_version", "kind", "build", "crashed_at", "os",
                                    "os_version", "severity"}));
    }

    // Items that can't be read are skipped instead of failing the whole answer. Of the three here,
    // one lacks its crash_id and one is a plain number, so a single item remains.
    void crashStatus()
    {
        FacadeFixture f;
        f.backend.answerData("POST", "/crashes/status",
                             Json{{"items", {{{"crash_id", "a"}, {"state", "fixed"}}, {{"state", "open"}}, 3}}});
        QStringList ids;
        for (int i = 0; i < 120; ++i)
            ids << QString::number(i);
        const auto items = waitTask(f.service()->getCrashStatus(ids));
        QCOMPARE(items.dataOrThrow().size(), 1);
        // 120 ids are asked for, but the request carries no more than 50.
        QCOMPARE(f.backend.requests("/crashes/status")[0].body["crash_ids"].size(), size_t(50));
    }

    // Out-of-range values are corrected or dropped before sending. An offset of 900 minutes is
    // clamped to 840, which is 14 hours, and -900 to -840. A locale of 17 characters is too long
    // and is left out, where cutting it would have made a different locale.
    void conversationMessageBody()
    {
        FacadeFixture f;
        f.backend.answerData("POST", "/conversation/messages", Json{{"id", "t1"}});
        ConversationMessageRequest message;
        message.text = QStringLiteral("hello");
        message.uiLocale = QString(17, QLatin1Char('x'));
        message.timeZoneOffsetMinutes = 900;
        message.timeZoneName = QStringLiteral("CET");
        QVERIFY(waitTask(f.service()->sendConversationMessage(message)).isSuccess());
        message.timeZoneOffsetMinutes = -900;
        message.uiLocale = QStringLiteral("de-DE");
        // The key for this flag appears in the second body only; while it is false nothing is sent
        // for it.
        message.mineSeemsDifferent = true;
        QVERIFY(waitTask(f.service()->sendConversationMessage(message)).isSuccess());
        const auto sent = f.backend.requests("/conversation/messages");
        QCOMPARE(QString::fromStdString(sent[0].body.dump()),
                 QStringLiteral("{\"text\":\"hello\",\"tz_offset_min\":840,\"tz_abbr\":\"CET\"}"));
        QCOMPARE(QString::fromStdString(sent[1].body.dump()),
                 QStringLiteral("{\"text\":\"hello\",\"mine_seems_different\":true,\"ui_locale\":\"de-DE\","
                                "\"tz_offset_min\":-840,\"tz_abbr\":\"CET\"}"));
    }

    void listAnswers()
    {
        FacadeFixture f;
        // A null list reads as an empty one, not as a failure.
        f.backend.answerData("GET", "/conversation", Json{{"threads", nullptr}});
        QCOMPARE(waitTask(f.service()->getConversation()).dataOrThrow().size(), 0);
        // Json::array makes sure the single flag is sent as a list of one object.
        f.backend.answerData("GET", "/config/flags", Json::array({{{"key", "a"}, {"enabled", true}}}));
        QCOMPARE(waitTask(f.service()->getFlags()).dataOrThrow().size(), 1);
        // A missing header is recorded as an empty string, so this shows the flags can be fetched
        // before any key is stored.
        QCOMPARE(f.backend.requests("/config/flags")[0].apiKey, std::string());
        f.backend.answerData("GET", "/updates/check", Json{{"update_available", false}, {"current_version", "2.3.4"}});
        // The result isn't looked at; the test is about the query, to which the service adds brand
        // and platform by itself.
        waitTask(f.service()->checkUpdate(QStringLiteral("2.3.4")));
        const auto params = f.backend.requests("/updates/check")[0].params;
        QCOMPARE(params.find("brand")->second, std::string("korvel"));
        QCOMPARE(params.find("platform")->second, std::string("linux"));
    }

    // Each id holds characters that mean something in a URL. Unescaped, they would climb a
    // directory, begin a query or cut off the rest of the path.
    void sessionIdStaysOneSegment_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("dots and slash") << QStringLiteral("../x");
        QTest::newRow("query mark") << QStringLiteral("a?b");
        QTest::newRow("fragment mark") << QStringLiteral("a#b");
    }
    void sessionIdStaysOneSegment()
    {
        QFETCH(QString, id);
        FacadeFixture f;
        waitTask(f.service()->sendAiMessage(id, QStringLiteral("hi")));
        // The server decodes the path before recording it, so an id that was escaped properly
        // shows up here in its raw form, with /messages still behind it.
        const std::string path = "/assistant/sessions/" + id.toStdString() + "/messages";
        QCOMPARE(f.backend.count(path), size_t(1));
        // Had the question mark in "a?b" gone out unescaped, the rest of the URL would have been
        // parsed as parameters.
        QVERIFY(f.backend.requests(path)[0].params.empty());
        waitTask(f.service()->escalateSession(id, QStringLiteral("s")));
        QCOMPARE(f.backend.count("/assistant/sessions/" + id.toStdString() + "/escalate"), size_t(1));
    }
    // An empty id would turn the session's address into that of the collection, so the calls fail
    // before a request is made. Both counts name the paths such a request would have had.
    void emptySessionIdSendsNothing()
    {
        FacadeFixture f;
        QVERIFY(waitTask(f.service()->getAiSession(QString())).isFailure());
        QVERIFY(waitTask(f.service()->sendAiMessage(QString(), QStringLiteral("hi"))).isFailure());
        QCOMPARE(f.backend.count("/assistant/sessions/"), size_t(0));
        QCOMPARE(f.backend.count("/assistant/sessions//messages"), size_t(0));
    }

    // The first row is a valid envelope whose data is an object where a list is expected, the
    // second a JSON array with no envelope at all. The other two are error statuses, one of them
    // without any error details.
    void badAnswersBecomeFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("nonsense data") << 200 << QByteArray("{\"success\":true,\"data\":{\"not\":\"a list\"}}");
        QTest::newRow("not an envelope") << 200 << QByteArray("[1,2]");
        QTest::newRow("refused key") << 401 << QByteArray("{\"success\":false,\"error\":{\"code\":\"FORBIDDEN\"}}");
        QTest::newRow("rate limited") << 429 << QByteArray("{\"success\":false}");
    }
    void badAnswersBecomeFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        FacadeFixture f;
        // Retry-After goes out with each row, though it matters only to the rate-limited one. The
        // result must be a failure that is returned, not an exception that escapes.
        f.backend.answer("GET", "/announcements",
                         {status, Json::parse(body.toStdString()), {{"Retry-After", "30"}}});
        const auto result = waitTask(f.service()->getAnnouncements());
        QVERIFY(result.isFailure());
    }
};

KORVEL_TEST_CLASS(BackendServiceTest);
#include "tst_backend_service.moc"
