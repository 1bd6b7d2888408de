/*
 * Covers the path of an error from capture to delivery: severity and fingerprint are derived from
 * the error and its stack, CrashDeduper drops repeats, and BackendErrorReporter sends a report to
 * the backend or, failing that, to the outbox folder. ReporterRig joins a reporter to an outbox
 * that always has consent, so a test can read a report back as a file. Delivery may finish later
 * than the capture call, so tests wait with QTRY_COMPARE for the file or the request.
 */
#include "backend_fixture.h"
#include "core/network/instrumentation.h"
#include "core/services/diagnostics/backend_error_reporter.h"
#include "core/services/diagnostics/crash_outbox.h"
#include "core/services/diagnostics/crash_severity.h"
#include "diagnostics_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace Qt::StringLiterals;

namespace {

// make_exception_ptr needs no throw site, so no stack comes with it and the tests pass one by
// hand. The type is part of the fingerprint, so changing runtime_error would change the expected
// strings.
std::exception_ptr failure(const QString& message)
{
    return std::make_exception_ptr(std::runtime_error(message.toStdString()));
}

// Order matters: outbox is built from clock, and reporter points to outbox, so it is declared
// after it and destroyed before it.
struct ReporterRig {
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    CrashOutbox outbox{clock};
    BackendErrorReporter reporter{{clock, &outbox, []() -> QCoro::Task<QString> { co_return u"log line"_s; }}};
    QString folder = dir.filePath(u"pending_crashes"_s);

    ReporterRig() { outbox.configure(folder, [] { return true; }); }
    QStringList files() const { return QDir(folder).entryList({u"*.json"_s}, QDir::Files); }
    Json queued() const
    {
        // files() must not be empty here, since first() on an empty list is invalid; callers wait
        // until one file exists.
        QFile file(QDir(folder).filePath(files().first()));
        file.open(QIODevice::ReadOnly);
        return Json::parse(file.readAll().toStdString());
    }
};

} // namespace

class ErrorReportersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void severity_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("severity");
        // The text holds two known phrases and the graver one decides; LOCKED shows that case is
        // ignored.
        QTest::newRow("locked database beats deprecated")
            << u"Deprecated call: Database is LOCKED"_s << QString() << u"critical"_s;
        QTest::newRow("malformed image") << u"database disk image is malformed"_s << QString() << u"critical"_s;
        QTest::newRow("disposed controller") << u"A controller has been disposed"_s << QString() << u"high"_s;
        // Here the library name in the stack, not the message, raises the result to high.
        QTest::newRow("engine bridge frame") << u"bad state"_s << u"#3 libkorvel_native.so+0x12"_s << u"high"_s;
        QTest::newRow("overflow") << u"Row overflowed by 12 pixels"_s << QString() << u"low"_s;
        QTest::newRow("plain format error") << u"FormatException: bad digit"_s << QString() << u"medium"_s;
    }

    void severity()
    {
        QFETCH(QString, message);
        QFETCH(QString, stack);
        QFETCH(QString, severity);
        QCOMPARE(classifyCrashSeverity(message, stack.isNull() ? std::nullopt : std::optional<QString>(stack)),
                 severity);
    }

    void fingerprints()
    {
        const QString longText(100, QLatin1Char('x'));
        // The two blank frames are skipped and the next three are used, so d() is left out:
        // a()|b()|c().
        const StackTrace stack{u""_s, u"  "_s, u"a()"_s, u"b()"_s, u"c()"_s, u"d()"_s};
        QCOMPARE(CrashDeduper::fingerprint(failure(u"boom"_s), stack), u"std::runtime_error::boom::a()|b()|c()"_s);
        QCOMPARE(CrashDeduper::fingerprint(failure(longText), std::nullopt),
                 u"std::runtime_error::"_s + longText.left(80));
        // Both texts share their first 80 characters, where the message is cut, so an ending that
        // differs does not make a new fingerprint.
        QCOMPARE(CrashDeduper::fingerprint(failure(longText), std::nullopt),
                 CrashDeduper::fingerprint(failure(longText + u"tail"_s), std::nullopt));
        QVERIFY(CrashDeduper::fingerprint(failure(u"boom"_s), StackTrace{u"a()"_s})
                != CrashDeduper::fingerprint(std::make_exception_ptr(std::logic_error("boom")), StackTrace{u"a()"_s}));
    }

    void deduplicationWithinFiveMinutes()
    {
        auto clock = std::make_shared<ManualClock>();
        CrashDeduper deduper(clock);
        const StackTrace stack{u"a()"_s};
        QVERIFY(deduper.shouldReport(failure(u"boom"_s), stack));
        // The window includes its last second: 300 seconds after the report a repeat is dropped,
        // at 301 it passes. The dropped repeat does not restart the window, or 301 would be
        // refused as well.
        clock->advance(std::chrono::seconds(300));
        QVERIFY(!deduper.shouldReport(failure(u"boom"_s), stack));
        clock->advance(std::chrono::seconds(1));
        QVERIFY(deduper.shouldReport(failure(u"boom"_s), stack));
    }

    void thirtyThirdFingerprintPushesOutTheOldest()
    {
        auto clock = std::make_shared<ManualClock>();
        CrashDeduper deduper(clock);
        for (int i = 0; i < 33; ++i)
            QVERIFY(deduper.shouldReport(failure(QString::number(i)), std::nullopt));
        // 32 fingerprints fit, so the 33rd, for message 32, pushes out 0 while 1 stays. Message 1
        // has to be checked first, because reporting 0 again takes a place and would push 1 out.
        // The clock stands still, so age plays no part.
        QVERIFY(!deduper.shouldReport(failure(u"1"_s), std::nullopt));
        QVERIFY(deduper.shouldReport(failure(u"0"_s), std::nullopt));
    }

    void captureWithoutReporterLeavesNoFingerprint()
    {
        CrashDeduper deduper(std::make_shared<ManualClock>());
        // With no reporter the fingerprint must not be stored, or the first real capture would
        // count as a repeat and be lost. Of the two calls that follow, one is captured and one
        // dropped.
        safeCaptureException(nullptr, failure(u"boom"_s), std::nullopt, {}, Json::object(), deduper);
        RecordingReporter reporter;
        safeCaptureException(&reporter, failure(u"boom"_s), std::nullopt, {}, Json::object(), deduper);
        safeCaptureException(&reporter, failure(u"boom"_s), std::nullopt, {}, Json::object(), deduper);
        QCOMPARE(reporter.captures.size(), size_t(1));
    }

    void instrumentedFailureIsReportedWithScrubbedAttributes()
    {
        RecordingReporter reporter;
        // 21 characters plus 180 make 201, and the redacted text has the same length. That long
        // value ends up in extras, while the short youtube becomes a tag.
        const QString longValue = u"see jane@example.com "_s + QString(180, QLatin1Char('y'));
        const Json attributes{{"platform", "youtube"}, {"detail", toStdString(longValue)}, {"n", 3}};
        QCOMPARE(instrumentedSync<int>(&reporter, u"downloads.ok"_s, attributes, [] { return 1; },
                                       [](std::exception_ptr, StackTrace) { return 0; }),
                 1);
        QVERIFY(reporter.captures.empty());
        const int result = instrumentedSync<int>(
            &reporter, u"downloads.smart_queue_priority"_s, attributes,
            [&]() -> int { throw std::runtime_error("instrumented sync " + longValue.toStdString()); },
            [](std::exception_ptr, StackTrace) { return 7; });
        QCOMPARE(result, 7);
        QCOMPARE(reporter.captures.size(), size_t(1));
        const auto& capture = reporter.captures[0];
        // op has to be first. Sorted keys would put detail ahead of it, so this also relies on
        // Json keeping the order of insertion.
        QCOMPARE(capture.backendMetadata.begin().key(), std::string("op"));
        QVERIFY(capture.backendMetadata["op"] == Json("downloads.smart_queue_priority"));
        QVERIFY(QString::fromStdString(capture.backendMetadata["detail"].get<std::string>()).startsWith(u"see [EMAIL_REDACTED] "_s));
        QVERIFY(capture.scope.tags["platform"] == Json("youtube"));
        QVERIFY(capture.scope.extras.contains("detail"));
        QVERIFY(!capture.scope.tags.contains("detail"));
    }

    void failingErrorHandlerReportsTwiceAndRethrowsTheFirst()
    {
        RecordingReporter reporter;
        // The reporter lives on the stack, so this shared_ptr has a deleter that does nothing, and
        // it must not be used after the reporter is gone.
        auto reporterPtr = std::shared_ptr<ErrorReporterService>(&reporter, [](ErrorReporterService*) {});
        // The co_return after the throw cannot be reached, but it makes the lambda a coroutine:
        // the exception is then stored in the task instead of leaving the call itself.
        std::function<QCoro::Task<int>()> body = []() -> QCoro::Task<int> {
            throw std::runtime_error("instrumented body failed");
            co_return 0;
        };
        std::function<QCoro::Task<int>(std::exception_ptr, StackTrace)> onError =
            [](std::exception_ptr, StackTrace) -> QCoro::Task<int> {
            throw std::logic_error("instrumented handler failed");
            co_return 0;
        };
        const std::exception_ptr error =
            failureOf(instrumentedAsync<int>(reporterPtr, u"startup.backend_init"_s, Json::object(), body, onError));
        QCOMPARE(errorText(error), u"instrumented body failed"_s);
        QCOMPARE(reporter.captures.size(), size_t(2));
        QVERIFY(reporter.captures[1].backendMetadata.empty());
    }

    void reporterKeepsNothingWithoutConsent()
    {
        ReporterRig rig;
        rig.reporter.addBreadcrumb(u"kept"_s, Json{{"k", 1}});
        rig.reporter.setTag(u"t"_s, u"v"_s);
        // Turning the reporter off also clears what was gathered before: the earlier breadcrumb
        // and the tag are missing later, and without them the report has no metadata key at all.
        rig.reporter.setEnabled(false);
        rig.reporter.addBreadcrumb(u"dropped"_s, nullptr);
        rig.reporter.captureException(failure(u"boom"_s), std::nullopt, {}, Json::object());
        rig.reporter.setEnabled(true);
        rig.reporter.captureException(failure(u"later"_s), std::nullopt, {}, Json::object());
        QTRY_COMPARE(rig.files().size(), 1);
        const Json report = rig.queued();
        QVERIFY(report["error_message"] == Json("later"));
        QVERIFY(!report.contains("metadata"));
        QVERIFY(report["stack_trace"] == Json("No stack trace"));
        QVERIFY(report["diagnostic_log"] == Json("log line"));
    }

    void breadcrumbsKeepTheLastThirty()
    {
        ReporterRig rig;
        for (int i = 1; i <= 31; ++i)
            rig.reporter.addBreadcrumb(QString::number(i), nullptr);
        rig.reporter.setTag(u"screen"_s, u"home"_s);
        rig.reporter.captureException(failure(u"boom"_s), StackTrace{u"a()"_s}, {}, Json{{"op", "x"}});
        QTRY_COMPARE(rig.files().size(), 1);
        // metadata is a string that holds JSON, so it is parsed a second time. 31 breadcrumbs
        // against a limit of 30 drop the first, which leaves 2 to 31.
        const Json metadata = Json::parse(rig.queued()["metadata"].get<std::string>());
        QCOMPARE(metadata["breadcrumbs"].size(), size_t(30));
        QVERIFY(metadata["breadcrumbs"][0]["message"] == Json("2"));
        QVERIFY(metadata["breadcrumbs"][29]["message"] == Json("31"));
        QVERIFY(metadata["tags"] == (Json{{"screen", "home"}}));
        QVERIFY(metadata["scope"] == (Json{{"op", "x"}}));
    }

    void wiredBackendReceivesTheReportDirectly()
    {
        ReporterRig rig;
        FacadeFixture f;
        f.backend.answerData("POST", "/crashes", Json{{"id", "c1"}});
        // The reporter only borrows the backend; the container owns it.
        const std::shared_ptr<BackendService> service = f.service();
        rig.reporter.setBackendService(service);
        rig.reporter.captureException(failure(u"database is locked"_s), StackTrace{u"a()"_s}, {}, Json::object());
        QTRY_COMPARE(f.backend.count("/crashes"), size_t(1));
        const Json body = f.backend.requests("/crashes")[0].body;
        QVERIFY(body["severity"] == Json("critical"));
        QVERIFY(body["stack_trace"] == Json("a()"));
        QVERIFY(body["diagnostic_log"] == Json("log line"));
        QVERIFY(rig.files().isEmpty());
    }

    // The backend's client holds the reporter, so a reporter that kept the
    // backend alive would keep both past their owner. Once the owner lets the
    // backend go, reports wait in the outbox.
    void aBackendItsOwnerLetGoIsNotKept()
    {
        ReporterRig rig;
        FacadeFixture f;
        std::weak_ptr<BackendService> watched;
        {
            const std::shared_ptr<BackendService> service = f.service();
            watched = service;
            rig.reporter.setBackendService(service);
        }
        // f is still alive here, so this shows that neither the fixture nor the reporter holds the
        // service.
        QVERIFY(watched.expired());
        rig.reporter.captureException(failure(u"after the backend"_s), std::nullopt, {}, Json::object());
        QTRY_COMPARE(rig.files().size(), 1);
        QCOMPARE(f.backend.count("/crashes"), size_t(0));
    }

    void unreachableBackendQueuesTheReport()
    {
        ReporterRig rig;
        UnreachableFacade f;
        rig.reporter.setBackendService(f.service);
        rig.reporter.captureException(failure(u"boom"_s), std::nullopt, {}, Json::object());
        QTRY_COMPARE(rig.files().size(), 1);
        QVERIFY(rig.queued()["error_message"] == Json("boom"));
    }

    void backendConnectionFailuresAreNeverReported()
    {
        ReporterRig rig;
        HttpRequest request;
        // The flag marks the request as the backend client's own, and a connection error on such a
        // request is dropped.
        request.setFlag("_backendClientRequest");
        rig.reporter.captureException(std::make_exception_ptr(TransportError(TransportErrorKind::connectionError, request)),
                                      std::nullopt, {}, Json::object());
        // Serves as a marker: queueing may end later than the call, so waiting for this second
        // report shows that the first one was left out.
        rig.reporter.captureException(failure(u"after"_s), std::nullopt, {}, Json::object());
        QTRY_COMPARE(rig.files().size(), 1);
        QVERIFY(rig.queued()["error_message"] == Json("after"));
    }
};

KORVEL_TEST_CLASS(ErrorReportersTest);
#include "tst_error_reporters.moc"
