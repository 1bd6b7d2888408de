#include "backend_fixture.h"
#include "core/network/error_reporter_service.h"
#include "core/services/analytics/usage_events.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/downloads/wiring/backend_download_failure_reports.h"
#include "features/media_output/data/engine_step_stats.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

class BackendDownloadFailureReportsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failed download's report goes out without being awaited, with the
    // body the telemetry builds: the code's name, the stored message, the
    // phase, the row's platform and the metadata text in its own key order.
    void aFailedDownloadReachesTheBackendsReport() {
        FacadeFixture f;
        DownloadTelemetry telemetry(std::make_shared<NoUsageEvents>(), std::make_shared<NoOpErrorReporter>(),
                                    std::make_shared<BackendDownloadFailureReports>(f.service()),
                                    std::make_shared<EngineStepStats>(), f.backend.clock);
        DownloadEntity row;
        row.id = 7;
        row.status = DownloadStatus::failed;
        row.downloadMethod = QStringLiteral("ytdlp");
        row.platform = QStringLiteral("youtube");
        row.url = QStringLiteral("https://www.youtube.com/watch?v=abc");
        row.errorMessage = DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::accessDenied,
                                                               QStringLiteral("HTTP Error 403: Forbidden"));
        telemetry.downloadFailed(row, DownloadRunTimes{}, false);

        QTRY_COMPARE(f.backend.count("/analytics/download-errors"), size_t(1));
        const Json body = f.backend.requests("/analytics/download-errors").front().body;
        const auto text = [&body](const char* key) {
            return QString::fromStdString(body.at(key).get<std::string>());
        };
        QCOMPARE(text("platform"), QStringLiteral("youtube"));
        QCOMPARE(text("error_code"), QStringLiteral("accessDenied"));
        QCOMPARE(text("error_phase"), QStringLiteral("download"));
        QCOMPARE(text("error_message"), *row.errorMessage);
        QCOMPARE(text("metadata"), buildDownloadErrorMetadata(row, DownloadErrorCode::accessDenied));
        QVERIFY(text("metadata").startsWith(QStringLiteral("{\"download_method\":\"ytdlp\",")));
    }
};

KORVEL_TEST_CLASS(BackendDownloadFailureReportsTest);
#include "tst_backend_download_failure_reports.moc"
