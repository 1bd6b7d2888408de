/*
 * Sends one extraction failure through the reporter to a test backend and checks the JSON body
 * that arrives. The fixture keeps the requests it received, so the test fills in a report, sends
 * it, waits for the request to show up and compares it field by field. A second test builds the
 * reporter without a backend and expects an error naming it.
 */
#include "../../../../core/services/backend/backend_fixture.h"
#include "features/extraction/data/failure_reports/backend_extraction_failure_reports.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class BackendExtractionFailureReportsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failed extraction reaches the backend's download-error report without
    // being awaited: the code's name, the message, the phase, the metadata as
    // JSON in its own key order and the site's name.
    void aFailureReachesTheBackendsReport()
    {
        FacadeFixture f;
        BackendExtractionFailureReports reports(f.service());
        ports::ExtractionFailureReport failure;
        failure.url = QStringLiteral("https://www.youtube.com/watch?v=abc");
        failure.platform = QStringLiteral("youtube");
        failure.errorCode = DownloadErrorCode::videoNotFound;
        failure.errorPhase = QStringLiteral("extraction");
        failure.errorMessage = QStringLiteral("videoNotFound:HTTP Error 404");
        // Inserted in an order that is not alphabetical, so sorted keys would put http_status_code
        // first and fail the comparison below.
        failure.metadata["stage"] = "extract";
        failure.metadata["http_status_code"] = 404;
        reports.report(failure);

        // The report call gives nothing to wait on, so this keeps the event loop running and polls
        // until the request has arrived. A plain comparison would look too early.
        QTRY_COMPARE(f.backend.count("/analytics/download-errors"), size_t(1));
        const Json body = f.backend.requests("/analytics/download-errors").front().body;
        QCOMPARE(QString::fromStdString(body.at("platform").get<std::string>()), QStringLiteral("youtube"));
        QCOMPARE(QString::fromStdString(body.at("error_code").get<std::string>()), QStringLiteral("videoNotFound"));
        QCOMPARE(QString::fromStdString(body.at("error_phase").get<std::string>()), QStringLiteral("extraction"));
        QCOMPARE(QString::fromStdString(body.at("error_message").get<std::string>()),
                 QStringLiteral("videoNotFound:HTTP Error 404"));
        // The metadata travels as a string holding JSON, not as a nested object, on which
        // get<std::string> would throw. The status stays a number inside it, without quotes.
        QCOMPARE(QString::fromStdString(body.at("metadata").get<std::string>()),
                 QStringLiteral("{\"stage\":\"extract\",\"http_status_code\":404}"));
    }

    void aMissingBackendFailsAtConstruction()
    {
        QVERIFY(namesMissingPort(missingPortMessage([] { BackendExtractionFailureReports reports(nullptr); }),
                                 QStringLiteral("backend")));
    }
};

KORVEL_TEST_CLASS(BackendExtractionFailureReportsTest);
#include "tst_backend_extraction_failure_reports.moc"
