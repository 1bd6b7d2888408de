/*
 * Follows a failure from the download telemetry to its two destinations: the report posted to a
 * fake backend and the facts kept by the support side. The telemetry gets the real report sender
 * and recording fakes around it, so the tests can read the posted body and the stored facts. A
 * failed download has to reach both places, a failed extraction only the facts. Reports and facts
 * arrive after the call has returned, so the tests poll for them before reading.
 */
#include "backend_fixture.h"
#include "core/network/error_reporter_service.h"
#include "core/services/analytics/usage_events.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/downloads/wiring/backend_download_failure_reports.h"
#include "features/media_output/data/engine_step_stats.h"
#include "features/support/recording_failure_facts.h"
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
    //
    // The support side then keeps the failure's facts: whether the backend
    // accepted the report, the engine and the proxy of that moment.
    void aFailedDownloadReachesTheBackendsReport_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reported");
        QTest::newRow("accepted") << 200 << true;
        QTest::newRow("refused") << 500 << false;
    }
    void aFailedDownloadReachesTheBackendsReport() {
        QFETCH(int, status);
        QFETCH(bool, reported);
        FacadeFixture f;
        // Only the status of this answer differs between the two data rows, so it alone decides
        // the expected reported flag.
        f.backend.answer("POST", "/analytics/download-errors", FakeBackend::Answer{.status = status});
        const auto facts = std::make_shared<RecordingFailureFacts>();
        const auto moment = std::make_shared<FixedFailureFactsContext>();
        // Set to values the test can recognise, so that the kept facts can be shown to come from
        // this context.
        moment->proxy = true;
        moment->engine = QStringLiteral("2026.01.02");
        DownloadTelemetry telemetry(std::make_shared<NoUsageEvents>(), std::make_shared<NoOpErrorReporter>(),
                                    std::make_shared<BackendDownloadFailureReports>(f.service()),
                                    std::make_shared<EngineStepStats>(),
                                    DownloadTelemetry::FailureFactsPorts{facts, moment}, f.backend.clock);
        DownloadEntity row;
        row.id = 7;
        row.status = DownloadStatus::failed;
        row.downloadMethod = QStringLiteral("ytdlp");
        row.platform = QStringLiteral("youtube");
        row.url = QStringLiteral("https://www.youtube.com/watch?v=abc");
        // The call below passes no error code. The code's name in the report and in the facts has
        // to be recovered from this stored message.
        row.errorMessage = DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::accessDenied,
                                                               QStringLiteral("HTTP Error 403: Forbidden"));
        telemetry.downloadFailed(row, DownloadRunTimes{}, false);

        // This wait also guards the next line, since taking the front of an empty list is
        // undefined.
        QTRY_COMPARE(f.backend.count("/analytics/download-errors"), size_t(1));
        const Json body = f.backend.requests("/analytics/download-errors").front().body;
        // Throws if the key is absent or its value isn't a string, so a metadata field sent as a
        // nested object would fail the test.
        const auto text = [&body](const char* key) {
            return QString::fromStdString(body.at(key).get<std::string>());
        };
        QCOMPARE(text("platform"), QStringLiteral("youtube"));
        QCOMPARE(text("error_code"), QStringLiteral("accessDenied"));
        QCOMPARE(text("error_phase"), QStringLiteral("download"));
        QCOMPARE(text("error_message"), *row.errorMessage);
        QCOMPARE(text("metadata"), buildDownloadErrorMetadata(row, DownloadErrorCode::accessDenied));
        // The comparison above uses the telemetry's own builder and would follow a change in it.
        // This literal start pins down which key comes first.
        QVERIFY(text("metadata").startsWith(QStringLiteral("{\"download_method\":\"ytdlp\",")));

        // The facts include whether the report was accepted, so they can only be complete once the
        // backend has answered. They get a wait of their own.
        QTRY_COMPARE(facts->recorded.size(), 1);
        const FailureFacts kept = facts->recorded.first();
        QCOMPARE(kept.id, QStringLiteral("7"));
        QCOMPARE(kept.site, QStringLiteral("youtube"));
        QCOMPARE(kept.code, QStringLiteral("accessDenied"));
        QCOMPARE(kept.phase, QStringLiteral("download"));
        // The telemetry was given the backend's clock, which is why the times can be compared
        // exactly.
        QCOMPARE(kept.at, f.backend.clock->now());
        QCOMPARE(kept.engine, QStringLiteral("2026.01.02"));
        QVERIFY(kept.proxy);
        // A refused report, status 500, still leaves the full facts behind; only this flag turns
        // false.
        QCOMPARE(kept.reported, reported);
    }

    // A failed extraction's row keeps its facts too, never reported.
    void aFailedExtractionKeepsItsFactsUnreported() {
        FacadeFixture f;
        const auto facts = std::make_shared<RecordingFailureFacts>();
        DownloadTelemetry telemetry(std::make_shared<NoUsageEvents>(), std::make_shared<NoOpErrorReporter>(),
                                    std::make_shared<BackendDownloadFailureReports>(f.service()),
                                    std::make_shared<EngineStepStats>(),
                                    DownloadTelemetry::FailureFactsPorts{facts, std::make_shared<FixedFailureFactsContext>()},
                                    f.backend.clock);
        DownloadEntity row;
        row.id = 8;
        row.platform = QStringLiteral("vimeo");
        // The code is handed over directly here, as the row carries no stored message to read it
        // from.
        telemetry.extractionFailed(row, DownloadErrorCode::videoNotFound);
        QTRY_COMPARE(facts->recorded.size(), 1);
        QCOMPARE(facts->recorded.first().phase, QStringLiteral("extraction"));
        QCOMPARE(facts->recorded.first().code, QStringLiteral("videoNotFound"));
        QVERIFY(!facts->recorded.first().reported);
        // Checked after the facts have arrived, so the telemetry has already handled the failure
        // when the absence of a request is tested.
        QCOMPARE(f.backend.count("/analytics/download-errors"), size_t(0));
    }
};

KORVEL_TEST_CLASS(BackendDownloadFailureReportsTest);
#include "tst_backend_download_failure_reports.moc"
