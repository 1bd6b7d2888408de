/*
 * Sends one download failure through the reporter and reads back the request that the fixture's
 * backend recorded, field by field. A second case checks that the reporter cannot be built without
 * its backend service.
 */
#include "../../../core/services/backend/backend_fixture.h"
#include "features/download_runtime/data/run_sources/backend_download_error_reports.h"
#include "support/missing_port.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class BackendDownloadErrorReportsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failure reaches the backend's download-error report without being
    // awaited: the code's name, the message, the phase, the metadata as
    // compact JSON and the row's platform.
    void aFailureReachesTheBackendsReport() {
        FacadeFixture f;
        BackendDownloadErrorReports reports(f.service());
        DownloadEntity row;
        row.platform = QStringLiteral("youtube");
        // The status code is listed first, but QVariantMap sorts by key, so format_protocol leads
        // in the JSON expected below.
        const QVariantMap metadata{{QStringLiteral("http_status_code"), 403},
                                   {QStringLiteral("format_protocol"), QStringLiteral("http")}};
        reports.report(row, DownloadErrorCode::accessDenied, QStringLiteral("accessDenied:HTTP Error 403"),
                       QStringLiteral("download"), metadata);

        // The report returns before the request has arrived, so the count is polled. If it never
        // reaches 1 the test ends here, and front() below is not called on an empty list.
        QTRY_COMPARE(f.backend.count("/analytics/download-errors"), size_t(1));
        const Json body = f.backend.requests("/analytics/download-errors").front().body;
        QCOMPARE(QString::fromStdString(body.at("platform").get<std::string>()), QStringLiteral("youtube"));
        QCOMPARE(QString::fromStdString(body.at("error_code").get<std::string>()),
                 QStringLiteral("accessDenied"));
        QCOMPARE(QString::fromStdString(body.at("error_phase").get<std::string>()),
                 QStringLiteral("download"));
        QCOMPARE(QString::fromStdString(body.at("error_message").get<std::string>()),
                 QStringLiteral("accessDenied:HTTP Error 403"));
        // The metadata travels as a string that contains JSON, not as a nested object; inside it
        // 403 stays a number without quotes.
        QCOMPARE(QString::fromStdString(body.at("metadata").get<std::string>()),
                 QStringLiteral("{\"format_protocol\":\"http\",\"http_status_code\":403}"));
    }

    void aMissingBackendFailsAtConstruction() {
        // The null service is noticed in the constructor, with a message that names the port, and
        // not at the first report.
        QVERIFY(namesMissingPort(missingPortMessage([] { BackendDownloadErrorReports reports(nullptr); }),
                                 QStringLiteral("backend")));
    }
};

KORVEL_TEST_CLASS(BackendDownloadErrorReportsTest);
#include "tst_backend_download_error_reports.moc"
