/*
 * Checks what is reported about a download: its key, the phase and metadata of an error, the
 * complete, cancel and start events, and the ports that reporting needs. Most tests call the free
 * builder functions on a hand-made row and read the returned map or JSON. Others build a
 * DownloadTelemetry over recording ports, or run a whole notifier and read the trail of its
 * effects. Times are fixed instants, so durations and keys can be compared exactly.
 */
#include "core/network/error_reporter_service.h"
#include "core/services/analytics/usage_events.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "features/downloads/presentation/download_failure_reports.h"
#include "features/downloads/presentation/download_telemetry.h"
#include "features/media_output/data/engine_step_stats.h"
#include "notifier_fixture.h"
#include "features/support/recording_failure_facts.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

// Goes through the stored message form, as the functions under test read the code and detail back
// from the row. Id 7 and a creation time of one second give the key 7:1000000 used below.
DownloadEntity failedRow(const QString& method, DownloadErrorCode code, const QString& detail) {
    DownloadEntity row = makeRow(7, DownloadStatus::failed);
    row.downloadMethod = method;
    row.errorMessage = DownloadErrorCodeX::toStoredMessage(code, detail);
    row.createdAt = Instant(std::chrono::seconds(1));
    return row;
}

Json metadataOf(const DownloadEntity& row) {
    // The code is resolved from the row's stored message and not passed in, so a code lost in
    // storing would show in the metadata.
    return Json::parse(buildDownloadErrorMetadata(row, resolveTelemetryErrorCode(row)).toStdString());
}

class RecordedUsageEvents final : public UsageEvents {
public:
    void track(const QString& name, const QVariantMap& properties) override {
        events.append({name, properties});
    }

    QList<std::pair<QString, QVariantMap>> events;
};

} // namespace

class DownloadTelemetryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyIsUtcMicroseconds() {
        // One second is 1000000 microseconds, and the id stands before the colon.
        QCOMPARE(buildDownloadTelemetryKey(Instant(std::chrono::seconds(1)), 7), QStringLiteral("7:1000000"));
    }

    void phases_data() {
        QTest::addColumn<QString>("method");
        // The code travels as an int, so the enum needs no metatype for the data table, and is
        // cast back in the test.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("phase");
        // This row and the next share a code and differ in the method alone: access denied counts
        // as download for one and extraction for the other. A phase can therefore not be chosen
        // from the code by itself.
        QTest::newRow("yt-dlp access denied") << "ytdlp" << int(DownloadErrorCode::accessDenied) << "download";
        QTest::newRow("native access denied") << "native_direct" << int(DownloadErrorCode::accessDenied)
                                              << "extraction";
        QTest::newRow("timeout") << "ytdlp" << int(DownloadErrorCode::networkTimeout) << "download";
        QTest::newRow("ffmpeg") << "ytdlp" << int(DownloadErrorCode::ffmpegError) << "conversion";
        QTest::newRow("disk") << "gallerydl" << int(DownloadErrorCode::diskFull) << "post_process";
        QTest::newRow("unknown") << "ytdlp" << int(DownloadErrorCode::unknown) << "unknown";
    }
    void phases() {
        QFETCH(QString, method);
        QFETCH(int, code);
        QFETCH(QString, phase);
        // The same code goes into the stored message and the call, so the two cannot disagree.
        const DownloadEntity row = failedRow(method, DownloadErrorCode(code), "x");
        QCOMPARE(classifyDownloadErrorPhase(row, DownloadErrorCode(code)), phase);
    }

    void errorEventCarriesTheCodeAndAScrubbedText() {
        const DownloadEntity row =
            failedRow("ytdlp", DownloadErrorCode::accessDenied, "HTTP Error 403 for /home/alice/Videos/x.mp4");
        const QVariantMap event =
            buildDownloadErrorEvent(row, true, [](const QString&) { return QStringLiteral("<scrubbed>"); });
        QCOMPARE(event.value("error").toString(), QStringLiteral("<scrubbed>"));
        QCOMPARE(event.value("error_code").toString(), QStringLiteral("accessDenied"));
        QCOMPARE(event.value("error_phase").toString(), QStringLiteral("download"));
        QCOMPARE(event.value("download_key").toString(), QStringLiteral("7:1000000"));
        QVERIFY(event.value("terminal").toBool());
    }

    void metadataProbesTheDetail() {
        // The capitals show that the probe does not depend on case. Both details begin with "Sign
        // in to confirm", so that opening must not be enough to set the login flag.
        const Json both = metadataOf(failedRow("ytdlp", DownloadErrorCode::botWall, "Sign in to confirm you're NOT A BOT"));
        QVERIFY(both["looks_like_bot_wall"].get<bool>());
        QVERIFY(!both["looks_like_login_required"].get<bool>());
        const Json login = metadataOf(failedRow("ytdlp", DownloadErrorCode::loginRequired, "Sign in to confirm your age"));
        QVERIFY(login["looks_like_login_required"].get<bool>());
        const Json longOne = metadataOf(failedRow("ytdlp", DownloadErrorCode::serverError, QString(600, 'A')));
        const QString excerpt = QString::fromStdString(longOne["error_detail_excerpt"].get<std::string>());
        // 600 characters are cut to 500 and the ellipsis adds one, which makes 501. A cut excerpt
        // can be told from a whole one by its last character.
        QCOMPARE(excerpt.size(), 501);
        QVERIFY(excerpt.endsWith(QStringLiteral("…")));
        // Pins the first key as well, so a key that came to stand before it would fail here.
        QCOMPARE(QString::fromStdString(longOne.begin().key()), QStringLiteral("download_method"));
    }

    void completionAndCancelEvents() {
        DownloadEntity row = makeRow(1, DownloadStatus::completed);
        const Instant start = Instant(std::chrono::seconds(100));
        // The three marks are the start, the first byte 2 s later and the start of post-processing
        // at 10 s. With the end at 12 s that gives 12000 ms in all, 12 - 10 = 2 s of
        // post-processing and 2 - 0 = 2 s to the first byte.
        DownloadRunTimes times{start, start + 2s, start + 10s};
        EngineStepRecord engine;
        QVariantMap event = buildDownloadCompleteEvent(row, times, start + 12s, engine, std::nullopt);
        QCOMPARE(event.value("duration_ms").toLongLong(), 12000);
        QCOMPARE(event.value("post_process_ms").toLongLong(), 2000);
        QCOMPARE(event.value("first_byte_ms").toLongLong(), 2000);
        // An engine record without a delivery leaves the key out instead of sending an empty one.
        QVERIFY(!event.contains("delivery_mode"));
        engine.delivery = "clone";
        // With no marks there is nothing to subtract from: the duration reads as null, and the
        // first byte key is left out.
        event = buildDownloadCompleteEvent(row, DownloadRunTimes{}, start, engine, std::nullopt);
        QVERIFY(event.value("duration_ms").isNull());
        QVERIFY(!event.contains("first_byte_ms"));
        QCOMPARE(event.value("frame_guard_decodes").toInt(), 0);

        engine.output = Json{{"encoder_used", "h264_vaapi"}, {"output_tuple", "mp4/h264/aac"}};
        QVariantMap cancel = buildDownloadCancelEvent(row, DownloadStatus::converting, times, start + 5s, engine);
        // The phase is the status the row had when it was cancelled, passed in separately because
        // the row itself says completed here.
        QCOMPARE(cancel.value("phase").toString(), QStringLiteral("converting"));
        QCOMPARE(cancel.value("encoder_used").toString(), QStringLiteral("h264_vaapi"));
        // Same engine record, other phase: the encoder is named for a cancel while converting and
        // left out for one while downloading.
        cancel = buildDownloadCancelEvent(row, DownloadStatus::downloading, times, start + 5s, engine);
        QVERIFY(!cancel.contains("encoder_used"));
        // Counted from the start mark to the time of the cancel, 5 s.
        QCOMPARE(cancel.value("elapsed_ms").toLongLong(), 5000);
    }

    // Every port is required: one left out fails where the telemetry is
    // built, naming it, instead of dropping its part of the telemetry.
    void aMissingPortFailsAtConstruction_data() {
        // The number picks the port to leave out and must match the index given to bound() in the
        // test. The order of the constructor's arguments does not matter: the clock is 4 but is
        // passed last, after 5 and 6.
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("port");
        QTest::newRow("usage events") << 0 << "usage events";
        QTest::newRow("breadcrumbs") << 1 << "breadcrumbs";
        QTest::newRow("failure reports") << 2 << "failure reports";
        QTest::newRow("engine stats") << 3 << "engine stats";
        QTest::newRow("clock") << 4 << "clock";
        QTest::newRow("failure facts") << 5 << "failure facts";
        QTest::newRow("failure facts context") << 6 << "failure facts context";
    }
    void aMissingPortFailsAtConstruction() {
        QFETCH(int, missing);
        QFETCH(QString, port);
        // Wrapped in a callable so that missingPortMessage can run the construction itself and
        // catch what it reports.
        const auto build = [missing] {
            // The conditional turns nullptr into the type of the port, so the constructor gets an
            // empty shared pointer of the right type.
            const auto bound = [missing](int index, auto port) { return index == missing ? nullptr : port; };
            DownloadTelemetry telemetry(bound(0, std::make_shared<RecordedUsageEvents>()),
                                        bound(1, std::make_shared<NoOpErrorReporter>()),
                                        bound(2, std::make_shared<NoDownloadFailureReports>()),
                                        bound(3, std::make_shared<EngineStepStats>()),
                                        DownloadTelemetry::FailureFactsPorts{
                                            bound(5, std::make_shared<RecordingFailureFacts>()),
                                            bound(6, std::make_shared<FixedFailureFactsContext>())},
                                        bound(4, std::make_shared<ManualClock>()));
        };
        // Checks the name and not just the failure: an error about another port would not pass.
        QVERIFY(namesMissingPort(missingPortMessage(build), port));
    }

    void startEventCarriesTheNotedRetrySource() {
        const auto usage = std::make_shared<RecordedUsageEvents>();
        // The telemetry shares ownership of the recorder, so this reference goes on showing what
        // it tracks.
        const QList<std::pair<QString, QVariantMap>>& events = usage->events;
        DownloadTelemetry telemetry(usage, std::make_shared<NoOpErrorReporter>(),
                                    std::make_shared<NoDownloadFailureReports>(),
                                    std::make_shared<EngineStepStats>(),
                                    DownloadTelemetry::FailureFactsPorts{std::make_shared<RecordingFailureFacts>(),
                                                                         std::make_shared<FixedFailureFactsContext>()},
                                    std::make_shared<ManualClock>());
        const DownloadEntity row = makeRow(1, DownloadStatus::downloading);
        // The same row is started with a note and then without. The second event must not carry
        // the source, so a note counts for the one start it is passed to.
        telemetry.downloadStarted(row, RetryNote{QStringLiteral("advice-1"), RetrySource::fixNotification});
        telemetry.downloadStarted(row, std::nullopt);
        QCOMPARE(events[0].second.value("retry_source").toString(), QStringLiteral("fix_notification"));
        QCOMPARE(events[0].second.value("advice_id").toString(), QStringLiteral("advice-1"));
        QVERIFY(!events[1].second.contains("retry_source"));
    }

    // The stored history read at start is no addition: only a download
    // added after it leaves an "added" trail.
    void onlyDownloadsAddedAfterTheStoredListAreAdded() {
        NotifierFixture f({makeRow(1, DownloadStatus::completed), makeRow(2, DownloadStatus::completed)});
        f.create();
        // The stored list has to arrive before row 3 is appended, or the two could not be told
        // apart.
        f.settle();
        QVERIFY(!f.effects->events.contains(QStringLiteral("added 1")));
        QVERIFY(!f.effects->events.contains(QStringLiteral("added 2")));
        f.store->rows.append(makeRow(3, DownloadStatus::pending));
        // The row was put into the list by hand, so the store has to be told to publish it.
        f.store->emitRows();
        f.settle();
        // Counted, not just looked for: a second trail for the same row would fail too.
        QCOMPARE(f.effects->events.count(QStringLiteral("added 3")), 1);
    }

    void retriedRowsStartWithTheirSource() {
        NotifierFixture f({makeRow(1, DownloadStatus::failed)});
        f.create();
        // Noted before the retry is asked for, since the start that follows is what carries the
        // source.
        f.notifier->noteRetrySource(1, RetrySource::card);
        QVERIFY(waitTask(f.notifier->retryDownloadAccepted(1)));
        // Acceptance comes before the start, so the loop has to run on until the launch has left
        // its trail.
        f.settle();
        QVERIFY(f.effects->events.contains(QStringLiteral("started 1 by card")));
    }
};

KORVEL_TEST_CLASS(DownloadTelemetryTest);
#include "tst_download_telemetry.moc"
