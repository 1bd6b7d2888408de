/*
 * Runs real download starts against a scripted engine and checks what ends up in the database row,
 * in the requests the engine received and in the recorded side effects. A test queues one script
 * per expected engine attempt, starts a request, waits until the row settles, and then compares.
 * The database, the files and mostly the timers are real, so waiting has to keep the event loop
 * running; the test of stuck steps drives its timers by hand. The last test exercises the
 * live-start gate directly, without a download.
 */
#include "../../../downloads/domain/enum_compare.h"
#include "core/platform/timer_source.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "fake_run_engine.h"
#include "features/download_model/domain/entities/retry_download_plan.h"
#include "features/download_runtime/data/download_store/download_repository_impl.h"
#include "features/download_runtime/data/orchestration/ytdlp_attempt_monitor.h"
#include "features/download_runtime/data/orchestration/ytdlp_download_launch.h"
#include "run_fixture.h"
#include "support/manual_clock.h"
#include "support/missing_port.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include "features/ytdlp/data/recovery/youtube_download_identity.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {
// A start on a scripted engine; files the scripts name are written by the test.
struct Scripted {
    // Declared before the fixture because members are initialised in declaration order and the
    // fixture takes this pointer.
    std::shared_ptr<FakeRunEngine> engine = std::make_shared<FakeRunEngine>();
    RunFixture run{engine, std::make_shared<SystemClock>(), std::make_shared<QtTimerSource>()};

    // The output files are a few filler bytes and not media, so a real integrity check would turn
    // successful endings into failures.
    Scripted() { run.services.fileIntegrity = passingIntegrityChecks(); }

    // Takes the services from the fixture again, so a service the test replaced after calling
    // dependencies() still counts. A refused start is logged and returned as a default entity;
    // tests that need the failure itself call the use case directly.
    DownloadEntity start(StartDownloadRequest request, StartDownloadUseCase::Dependencies deps) {
        deps.run = run.services;
        const auto started = waitTask(std::make_shared<StartDownloadUseCase>(deps)->start(std::move(request)));
        if (started.isFailure()) {
            qWarning("%s", qPrintable(errorText(started.exceptionOrNull())));
            return {};
        }
        return started.dataOrThrow();
    }
    DownloadEntity start(const QString& url) {
        return start(clipRequest(url, run.saveFolder), run.dependencies());
    }
    // The row once the run left it in a status outside the active ones.
    DownloadEntity settled(qint64 id) {
        DownloadEntity row;
        // Waiting runs the event loop, which the download needs to make progress. After ten
        // seconds the last row read is returned as it is, so a stuck run shows up as a wrong
        // status in the caller's comparison.
        [[maybe_unused]] const bool inTime = QTest::qWaitFor(
            [&] {
                row = run.row(id);
                return row.status == DownloadStatus::completed || row.status == DownloadStatus::failed ||
                       row.status == DownloadStatus::cancelled;
            },
            10000);
        return row;
    }
    // The default content is ten bytes long, the size completesWithTheDeliveredName expects in its
    // row. The file must exist before the script reports its path, so tests write it while setting
    // up the script.
    QString writeOutput(const QString& name, const QByteArray& bytes = QByteArray(10, 'x')) {
        const QString path = QDir(run.saveFolder).filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }
};

// Live-start records whose write lets go of the gate that asked for it.
class DroppingLiveStarts final : public LiveStartRecords {
public:
    // Keeps a reference to the test's unique_ptr and not a copy, since it has to empty the very
    // variable that owns the gate.
    explicit DroppingLiveStarts(std::unique_ptr<LiveDownloadStartedSignalGate>& owner)
        : m_owner(owner) {}
    QCoro::Task<bool> markStarted(qint64) override {
        // Destroys the gate while its observe call is still waiting for this answer. No member may
        // be read after this line, because the gate was given the test's only pointer to this
        // object.
        m_owner.reset();
        co_return true;
    }
    QCoro::Task<bool> requeueDeferred(qint64) override { co_return false; }

private:
    std::unique_ptr<LiveDownloadStartedSignalGate>& m_owner;
};

// The total is fixed at 100, so the percentage also serves as the byte count: 50 percent means 50
// of 100 bytes. A fraction would be cut off in the bytes but kept in the percentage.
YtDlpProgress sample(YtDlpDownloadStatus status, double percent) {
    YtDlpProgress p;
    p.status = status;
    p.percent = percent;
    p.downloadedBytes = qint64(percent);
    p.totalBytes = 100;
    return p;
}
} // namespace

// Qt Test runs a slot once per row of the table built by the slot with the same name plus "_data",
// and QFETCH reads the columns by name. The runs share no members, so a test must set up all it
// needs itself.
class AttemptMonitorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void settlesEachEnding_data() {
        // The number selects the case in the switch of settlesEachEnding, so a new row needs a
        // matching case there. The message column holds the error kind, a colon and the text, as
        // the row stores it.
        QTest::addColumn<int>("ending");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no terminal event") << 0 << "failed"
                                           << "unknown:Download ended unexpectedly";
        QTest::newRow("cancelled") << 1 << "cancelled"
                                   << "";
        QTest::newRow("engine error") << 2 << "failed"
                                      << "serverError:HTTP Error 500";
        QTest::newRow("empty output")
            << 3 << "failed"
            << "ffmpegError:Download produced an empty file (merge may have failed)";
        QTest::newRow("missing output")
            << 4 << "failed"
            << "pathNotFound:Output file not found after download (merge may have failed)";
        QTest::newRow("output outside the save folder")
            << 5 << "failed"
            << "pathNotFound:Output file is outside the save folder";
    }
    void settlesEachEnding() {
        QFETCH(int, ending);
        QFETCH(QString, status);
        QFETCH(QString, message);
        Scripted s;
        // Lives outside the switch so that the folder still exists while the run looks at the
        // delivered path; inside the case it would be deleted at the closing brace.
        QTemporaryDir elsewhere;
        switch (ending) {
        case 0:
            // Closes the stream after a progress sample without saying how the download ended. The
            // run must settle the row by itself, or it would stay in downloading.
            s.engine->scripts << [](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
                stream.push(YtDlpProgressUpdate{sample(YtDlpDownloadStatus::downloading, 50)});
                stream.close();
            };
            break;
        case 1:
            s.engine->scripts << endsWith(YtDlpDownloadCancelled{});
            break;
        case 2:
            // The exception is typed unknown, yet the table expects serverError, so the kind in
            // the row has to come from the text "HTTP Error 500".
            s.engine->scripts << failsWith(
                YtDlpException(YtDlpErrorType::unknown, QStringLiteral("HTTP Error 500")));
            break;
        case 3:
            // The file exists but holds no bytes, which separates this ending from the next one,
            // where the path inside the save folder was never written.
            s.engine->scripts << completesWith(
                s.writeOutput(QStringLiteral("Title [720p].mp4"), QByteArray()));
            break;
        case 4:
            s.engine->scripts << completesWith(QDir(s.run.saveFolder).filePath(QStringLiteral("gone.mp4")));
            break;
        case 5: {
            // This file exists and has content, so its location is the one thing left to object
            // to.
            const QString outside = elsewhere.filePath(QStringLiteral("x.mp4"));
            QFile file(outside);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("0123456789");
            // Closing flushes the bytes to disk before the engine reports the path.
            file.close();
            s.engine->scripts << completesWith(outside);
            break;
        }
        }
        const auto row = s.settled(s.start(QStringLiteral("https://example.com/clip.mp4")).id);
        QCOMPARE(toString(row.status), status);
        QCOMPARE(row.errorMessage.value_or(QString()), message);
    }

    // The file yt-dlp chose is recorded; labels that changed are written.
    void completesWithTheDeliveredName() {
        Scripted s;
        const QString path = s.writeOutput(QStringLiteral("Other name.mp4"));
        s.engine->scripts << [path](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
            YtDlpDownloadComplete done;
            // The script names a file that differs from the planned "Title [1080p]", and a picture
            // of 720 lines although 1080p was asked for. Both the name and the label in the row
            // must follow the delivery.
            done.outputPath = path;
            done.width = 1280;
            done.height = 720;
            stream.push(done);
            stream.close();
        };
        auto request = clipRequest(QStringLiteral("https://example.com/clip.mp4"), s.run.saveFolder);
        request.quality.qualityText = QStringLiteral("1080p");
        const auto row = s.settled(s.start(request, s.run.dependencies()).id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::completed);
        QCOMPARE(row.filename, QStringLiteral("Other name.mp4"));
        // Polls the database because the corrected label may be written after the row has become
        // completed; the row read above may still say 1080p.
        QTRY_COMPARE(s.run.row(row.id).qualityLabel, std::optional<QString>(QStringLiteral("720p")));
        QCOMPARE(row.downloadedBytes, qint64(10));
    }

    // A file the engine delivered through its verified media checkpoint is
    // not probed again; any other file is.
    void aVerifiedCheckpointSparesTheProbe_data() {
        // The second column is the number of probe runs expected: none when the engine vouches for
        // the file, exactly one otherwise.
        QTest::addColumn<bool>("verified");
        QTest::addColumn<int>("probes");
        QTest::newRow("verified by its checkpoint") << true << 0;
        QTest::newRow("without a verified checkpoint") << false << 1;
    }
    void aVerifiedCheckpointSparesTheProbe() {
        QFETCH(bool, verified);
        QFETCH(int, probes);
        Scripted s;
        // Shared with the probe lambda, so the count stays valid however long the integrity
        // service keeps that lambda.
        auto runs = std::make_shared<int>(0);
        // Replaces the always-passing checks set by Scripted, since those would never reach a
        // probe and both rows would count zero.
        s.run.services.fileIntegrity = integrityChecks(
            QStringLiteral("/usr/bin/ffmpeg"), std::nullopt, {},
            [runs](QString, QStringList, std::chrono::milliseconds) -> QCoro::Task<FileIntegrityService::ProbeOutput> {
                ++*runs;
                // The canned answer describes a file with a video and an audio stream and a
                // duration, so the filler bytes pass as media and the download can complete.
                co_return FileIntegrityService::ProbeOutput{
                    0, QStringLiteral(R"({"streams":[{"codec_type":"video"},{"codec_type":"audio"}],)"
                                      R"("format":{"duration":"5.0"}})")};
            });
        const QString path = s.writeOutput(QStringLiteral("Clip.mp4"));
        s.engine->scripts << [path, verified](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
            YtDlpDownloadComplete done;
            done.outputPath = path;
            done.hasVerifiedMediaCheckpoint = verified;
            stream.push(done);
            stream.close();
        };
        const auto row = s.settled(s.start(QStringLiteral("https://example.com/clip.mp4")).id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::completed);
        QCOMPARE(*runs, probes);
    }

    // A merge reports many samples a second; its status reaches the row once
    // a second at most, and again whenever the phase changes.
    void postProcessingStatusIsRateLimited() {
        Scripted s;
        const QString path = s.writeOutput(QStringLiteral("Title [720p].mp4"));
        s.engine->scripts << [path](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
            // The ten samples arrive back to back, far within one second, so only the first may
            // reach the row. The converting sample that follows is just as early but changes the
            // phase, and so must be written at once.
            for (int i = 0; i < 10; ++i) {
                stream.push(YtDlpProgressUpdate{sample(YtDlpDownloadStatus::merging, 100)});
            }
            stream.push(YtDlpProgressUpdate{sample(YtDlpDownloadStatus::converting, 100)});
            YtDlpDownloadComplete done;
            done.outputPath = path;
            stream.push(done);
            stream.close();
        };
        const auto row = s.settled(s.start(QStringLiteral("https://example.com/clip.mp4")).id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::completed);
        QStringList written;
        for (const auto& [id, status] : s.run.repository->statusWrites) {
            written << toString(status);
        }
        // Ten merging samples leave one entry. The final completed status is missing on purpose,
        // because completion is written through completeDownload, which this list does not record.
        QCOMPARE(written, (QStringList{"downloading", "merging", "converting"}));
    }

    // An engine that cannot start leaves no row downloading.
    void refusedEngineStartFailsTheRow() {
        Scripted s;
        // Makes the fake engine refuse while the start is being prepared, so no script is queued.
        s.engine->policyThrows = true;
        auto deps = s.run.dependencies();
        deps.run = s.run.services;
        // Calls the use case directly, because Scripted::start would swallow the failure this test
        // wants to see.
        const auto started = waitTask(std::make_shared<StartDownloadUseCase>(deps)->start(
            clipRequest(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"), s.run.saveFolder)));
        QVERIFY(started.isFailure());
        const auto rows = waitTask(s.run.store->getAllDownloads()).dataOrThrow();
        // The row was already created when the engine refused. It must remain as a single failed
        // row that carries the reason, neither vanish nor stay active.
        QCOMPARE(rows.size(), 1);
        KORVEL_COMPARE_ENUM(rows.first().status, DownloadStatus::failed);
        QVERIFY2(rows.first().errorMessage.value_or(QString()).contains(
                     QStringLiteral("yt-dlp could not be started")),
                 qPrintable(rows.first().errorMessage.value_or(QString())));
    }

    // The post-processor arguments of a handoff come from the local setting.
    void handoffNeverBringsItsOwnPostprocessorArgs() {
        Scripted s;
        s.engine->scripts << completesWith(s.writeOutput(QStringLiteral("Title [720p].mp4")));
        auto request = clipRequest(QStringLiteral("https://example.com/clip.mp4"), s.run.saveFolder);
        // The browser intent id is what makes this request a handoff; the arguments it brings
        // along must be ignored in favour of those from the local settings.
        request.browserIntentId = QStringLiteral("intent_0123456789abcdef01234567");
        request.customPostprocessorArgs = QStringLiteral("-exec rm");
        s.run.settings->arguments = QStringLiteral("-metadata comment=mine");
        const auto row = s.settled(s.start(request, s.run.dependencies()).id);
        QCOMPARE(s.engine->requests.first().options.customPostprocessorArgs,
                 std::optional<QString>(QStringLiteral("-metadata comment=mine")));
        // The stored plan is checked as well as the engine request, because a retry builds on the
        // plan and could otherwise bring the foreign arguments back.
        const auto plan = RetryDownloadPlan::tryFromJsonString(s.run.row(row.id).executionPlanJson);
        QVERIFY(plan);
        QCOMPARE(plan->customPostprocessorArgs, QStringLiteral("-metadata comment=mine"));
    }

    void queuedStartRunsNoEngine() {
        Scripted s;
        auto request = clipRequest(QStringLiteral("https://example.com/clip.mp4"), s.run.saveFolder);
        // A queued start only files the row. No script is queued either, and the empty request
        // list proves that the engine was never asked.
        request.startQueued = true;
        const auto row = s.start(request, s.run.dependencies());
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::queued);
        KORVEL_COMPARE_ENUM(s.run.row(row.id).status, DownloadStatus::queued);
        QVERIFY(s.engine->requests.isEmpty());
    }

    // The row is filed under the platform the start request carries, which the
    // launch plans with too (Reddit's video over HLS first); a request that
    // carries none is detected from its URL.
    void filesTheRowUnderTheCarriedPlatform_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("carried");
        QTest::addColumn<QString>("platform");
        // True when the planned format must begin with the HLS selector, which shows that the
        // launch used the platform and did not merely store it.
        QTest::addColumn<bool>("hlsFirst");
        QTest::newRow("none carried: a known site") << "https://vimeo.com/123"
                                                    << ""
                                                    << "vimeo" << false;
        QTest::newRow("none carried: an unknown site") << "https://example.com/clip.mp4"
                                                       << ""
                                                       << "unknown" << false;
        QTest::newRow("none carried: Reddit") << "https://www.reddit.com/r/a/comments/b1/c/"
                                              << ""
                                              << "reddit" << true;
        // The URL and the carried platform disagree on purpose: if the platform were detected
        // again, the row would say vimeo.
        QTest::newRow("carried: not detected again") << "https://vimeo.com/123"
                                                     << "dailymotion"
                                                     << "dailymotion" << false;
        QTest::newRow("carried Reddit: planned as Reddit") << "https://example.com/clip.mp4"
                                                           << "reddit"
                                                           << "reddit" << true;
    }
    void filesTheRowUnderTheCarriedPlatform() {
        QFETCH(QString, url);
        QFETCH(QString, carried);
        QFETCH(QString, platform);
        QFETCH(bool, hlsFirst);
        Scripted s;
        auto request = clipRequest(url, s.run.saveFolder);
        // Queued, so the row and its plan are written without running an engine; both can then be
        // read straight away.
        request.startQueued = true;
        // An empty column stands for a request without a platform, so the field is left untouched
        // and not set from an empty name.
        if (!carried.isEmpty()) {
            request.platform = VideoPlatformX::fromDbString(carried);
        }
        const auto row = s.start(request, s.run.dependencies());
        const DownloadEntity stored = s.run.row(row.id);
        QCOMPARE(stored.platform, platform);
        const auto plan = RetryDownloadPlan::tryFromJsonString(stored.executionPlanJson);
        QVERIFY(plan);
        // Compares both ways: Reddit rows must have the prefix, and all others must not have it.
        QCOMPARE(plan->format.value_or(QString()).startsWith(u"bestvideo[format_id^=hls]"), hlsFirst);
    }

    // The yt-dlp request carries the launch's platform when yt-dlp fetches the
    // media's own URL, so the run does not detect it again; for a resolved
    // media URL it carries none and the run tells the site of that URL.
    void theEngineRequestCarriesTheLaunchPlatform_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("carried");
        QTest::addColumn<QString>("resolved");
        // The platform name expected in the engine request; empty means that the request carries
        // none.
        QTest::addColumn<QString>("sent");
        QTest::newRow("none carried: detected at the start") << "https://vimeo.com/123"
                                                             << ""
                                                             << ""
                                                             << "vimeo";
        QTest::newRow("carried: as it stands") << "https://example.com/clip.mp4"
                                               << "dailymotion"
                                               << ""
                                               << "dailymotion";
        // Here yt-dlp is given the resolved address on another host, so the platform of the page
        // URL, vimeo, must not be passed along with it.
        QTest::newRow("a resolved media URL: the run's to tell") << "https://vimeo.com/123"
                                                                 << ""
                                                                 << "https://cdn.example.com/v.mp4"
                                                                 << "";
    }
    void theEngineRequestCarriesTheLaunchPlatform() {
        QFETCH(QString, url);
        QFETCH(QString, carried);
        QFETCH(QString, resolved);
        QFETCH(QString, sent);
        Scripted s;
        s.engine->scripts << completesWith(s.writeOutput(QStringLiteral("Title [720p].mp4")));
        auto request = clipRequest(url, s.run.saveFolder);
        if (!carried.isEmpty()) {
            request.platform = VideoPlatformX::fromDbString(carried);
        }
        if (!resolved.isEmpty()) {
            request.videoInfo.resolvedMediaUrl = resolved;
        }
        s.settled(s.start(request, s.run.dependencies()).id);
        QCOMPARE(s.engine->requests.size(), 1);
        const YtDlpDownloadRequest& engineRequest = s.engine->requests.first();
        // Makes sure that the resolved address really replaced the page URL; without this, the
        // empty platform below could have another cause.
        QCOMPARE(engineRequest.url, resolved.isEmpty() ? url : resolved);
        QCOMPARE(engineRequest.platform ? name(*engineRequest.platform) : QString(), sent);
    }

    // A start that brings no cookies reads the browser that served its URL's
    // extraction; one that names its own browser keeps it.
    void theStartReadsTheExtractionsCookieBrowser_data() {
        QTest::addColumn<QString>("own");
        QTest::addColumn<QString>("sent");
        QTest::newRow("no cookies of its own") << QString() << QStringLiteral("firefox");
        QTest::newRow("its own browser") << QStringLiteral("edge") << QStringLiteral("edge");
    }
    void theStartReadsTheExtractionsCookieBrowser() {
        QFETCH(QString, own);
        QFETCH(QString, sent);
        Scripted s;
        s.engine->scripts << completesWith(s.writeOutput(QStringLiteral("Title [720p].mp4")));
        const QString url = QStringLiteral("https://example.com/clip.mp4");
        // The lookup goes by the exact URL string, so the request has to use the same one.
        s.run.cookieBrowsers->browsers.insert(url, QStringLiteral("firefox"));
        auto request = clipRequest(url, s.run.saveFolder);
        // Left unset when the column is empty, since setting an empty name would count as a choice
        // by the request and hide the fallback.
        if (!own.isEmpty()) {
            request.cookiesFromBrowser = own;
        }
        s.settled(s.start(request, s.run.dependencies()).id);
        QCOMPARE(s.engine->requests.size(), 1);
        QCOMPARE(s.engine->requests.first().cookiesFromBrowser, std::optional<QString>(sent));
    }

    // The universal playback profile for Windows asks the device above 1080
    // lines, and sorts VP9 first when the device keeps it.
    void thePlaybackProfileAsksTheDeviceAboutVp9_data() {
        QTest::addColumn<QString>("quality");
        QTest::addColumn<bool>("keeps");
        // How often the device may be asked: once for 2160p, and not at all for 1080p, because the
        // question only arises above 1080 lines.
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("prefersVp9");
        QTest::newRow("2160p, kept") << QStringLiteral("2160p") << true << 1 << true;
        QTest::newRow("2160p, not kept") << QStringLiteral("2160p") << false << 1 << false;
        // The device would say yes here, so a VP9 preference in the result would reveal that its
        // answer was used without need.
        QTest::newRow("1080p, not asked") << QStringLiteral("1080p") << true << 0 << false;
    }
    void thePlaybackProfileAsksTheDeviceAboutVp9() {
        QFETCH(QString, quality);
        QFETCH(bool, keeps);
        QFETCH(int, asked);
        QFETCH(bool, prefersVp9);
        Scripted s;
        s.engine->scripts << completesWith(s.writeOutput(QStringLiteral("Title [720p].mp4")));
        s.run.keptVp9->keeps = keeps;
        auto request = clipRequest(QStringLiteral("https://example.com/clip.mp4"), s.run.saveFolder);
        request.quality.qualityText = quality;
        // The two settings belong together: the universal profile must be enforced and the target
        // must be Windows for the question to come up.
        request.enforceUniversalPlaybackProfile = true;
        request.playbackTarget = PlaybackPlatformTarget::windows;
        s.settled(s.start(request, s.run.dependencies()).id);
        QCOMPARE(s.run.keptVp9->asked, asked);
        QCOMPARE(s.engine->requests.size(), 1);
        const QString sort = s.engine->requests.first().options.sortOptions.value_or(QString());
        // The sort options are printed on failure because a plain comparison of two booleans would
        // not show what the engine was sent.
        QVERIFY2(sort.contains(QStringLiteral("vcodec:vp9")) == prefersVp9, qPrintable(sort));
    }

    void closedGateRefusesBeforeAnything() {
        Scripted s;
        // Holds the gate for an installation. The variable must live until the end of the test,
        // since letting go of it may open the gate again.
        auto install = s.run.gate->tryAcquireInstall();
        QVERIFY(install);
        // Off Wi-Fi in Wi-Fi-only mode too: the gate answers before the guard.
        *s.run.wifiOnlyMode = true;
        *s.run.onWifi = false;
        const auto started = waitTask(s.run.useCase()->start(
            clipRequest(QStringLiteral("https://example.com/clip.mp4"), s.run.saveFolder)));
        // The error must be the one for a pending update. A Wi-Fi error would mean that the
        // dispatch guard was asked before the gate.
        QVERIFY(AppExceptionX::isHeldForUpdate(started.exceptionOrNull()));
        QVERIFY(waitTask(s.run.store->getAllDownloads()).dataOrThrow().isEmpty());
    }

    // In Wi-Fi-only mode a new start off Wi-Fi is refused before any row is
    // written; on Wi-Fi, or with the mode off, it runs.
    void wifiOnlyModeRefusesAStartOffWifi_data() {
        QTest::addColumn<bool>("wifiOnly");
        QTest::addColumn<bool>("onWifi");
        QTest::addColumn<bool>("refused");
        QTest::newRow("mode on, off Wi-Fi") << true << false << true;
        QTest::newRow("mode on, on Wi-Fi") << true << true << false;
        QTest::newRow("mode off, off Wi-Fi") << false << false << false;
    }
    void wifiOnlyModeRefusesAStartOffWifi() {
        QFETCH(bool, wifiOnly);
        QFETCH(bool, onWifi);
        QFETCH(bool, refused);
        Scripted s;
        // Queued for every row of the table, though the refused start must leave it unused; the
        // check of the engine's requests at the end confirms that.
        s.engine->scripts << completesWith(s.writeOutput(QStringLiteral("Title [720p].mp4")));
        *s.run.wifiOnlyMode = wifiOnly;
        *s.run.onWifi = onWifi;
        // Uses the use case itself, as the failure result is examined below and Scripted::start
        // would only log it.
        const auto started = waitTask(s.run.useCase()->start(
            clipRequest(QStringLiteral("https://example.com/clip.mp4"), s.run.saveFolder)));
        QCOMPARE(started.isFailure(), refused);
        if (!refused) {
            KORVEL_COMPARE_ENUM(s.settled(started.dataOrThrow().id).status, DownloadStatus::completed);
            return;
        }
        // Rethrowing is how the typed exception is reached. Any other exception type would escape
        // the handler and fail the test.
        try {
            std::rethrow_exception(started.exceptionOrNull());
        } catch (const AppException& e) {
            QCOMPARE(e.message(), QStringLiteral("Wi-Fi-only mode requires a Wi-Fi connection."));
            // The data string is checked apart from the message, so callers can recognise this
            // refusal without comparing display text.
            QCOMPARE(QString::fromStdString(e.data().get<std::string>()), QStringLiteral("wifi_only_required"));
        }
        QVERIFY(waitTask(s.run.store->getAllDownloads()).dataOrThrow().isEmpty());
        QVERIFY(s.engine->requests.isEmpty());
    }

    // The start cannot be built with a collaborator left out.
    void aMissingPortFailsAtConstruction_data() {
        // Each name is used twice: it picks the pointer to clear in the test below, and it must
        // appear in the message the constructor throws.
        QTest::addColumn<QString>("port");
        QTest::newRow("run settings") << QStringLiteral("run settings");
        QTest::newRow("work admission gate") << QStringLiteral("work admission gate");
        QTest::newRow("dispatch guard") << QStringLiteral("dispatch guard");
        QTest::newRow("subtitle route") << QStringLiteral("subtitle route");
        QTest::newRow("gallery route") << QStringLiteral("gallery route");
        QTest::newRow("live-start records") << QStringLiteral("live-start records");
        QTest::newRow("free space probe") << QStringLiteral("free space probe");
        QTest::newRow("download texts") << QStringLiteral("download texts");
        QTest::newRow("served cookie browsers") << QStringLiteral("served cookie browsers");
        QTest::newRow("kept VP9 probe") << QStringLiteral("kept VP9 probe");
        QTest::newRow("progress registry") << QStringLiteral("progress registry");
        QTest::newRow("run log") << QStringLiteral("run log");
        QTest::newRow("run texts") << QStringLiteral("run texts");
        QTest::newRow("download error reports") << QStringLiteral("download error reports");
        QTest::newRow("slot admission") << QStringLiteral("slot admission");
        QTest::newRow("referer holder") << QStringLiteral("referer holder");
    }
    void aMissingPortFailsAtConstruction() {
        QFETCH(QString, port);
        Scripted s;
        auto deps = s.run.dependencies();
        // The last branch has no condition and stands for the gallery route. A new row without a
        // branch of its own would clear that pointer and fail with a message naming the wrong
        // port.
        if (port == QStringLiteral("run settings"))
            deps.run.settings.reset();
        else if (port == QStringLiteral("work admission gate"))
            deps.workAdmissionGate.reset();
        else if (port == QStringLiteral("dispatch guard"))
            deps.dispatchGuard.reset();
        else if (port == QStringLiteral("subtitle route"))
            deps.subtitleRoute.reset();
        else if (port == QStringLiteral("live-start records"))
            deps.run.liveStarts.reset();
        else if (port == QStringLiteral("free space probe"))
            deps.freeSpace.reset();
        else if (port == QStringLiteral("download texts"))
            deps.texts.reset();
        else if (port == QStringLiteral("served cookie browsers"))
            deps.servedCookieBrowsers.reset();
        else if (port == QStringLiteral("kept VP9 probe"))
            deps.keptVp9.reset();
        else if (port == QStringLiteral("progress registry"))
            deps.run.progressRegistry.reset();
        else if (port == QStringLiteral("run log"))
            deps.run.log.reset();
        else if (port == QStringLiteral("run texts"))
            deps.run.texts.reset();
        else if (port == QStringLiteral("download error reports"))
            deps.run.errorReports.reset();
        else if (port == QStringLiteral("slot admission"))
            deps.run.slotAdmission.reset();
        else if (port == QStringLiteral("referer holder"))
            deps.run.refererHolder.reset();
        else
            deps.galleryRoute.reset();
        // Building the object must already throw; no start is called, so a missing collaborator
        // cannot go unnoticed until a download needs it.
        QVERIFY(namesMissingPort(missingPortMessage([&] { StartDownloadUseCase use(deps); }), port));
    }

    // A YouTube failure before any byte arrived switches the auth mode once,
    // then surfaces the failure that caused the switch.
    void youtubeAuthSwitchSurfacesTheFirstFailure() {
        Scripted s;
        // Marks the first failure as a 403 in the exception's details, in addition to its type and
        // text.
        QVariantMap forbidden{{QStringLiteral("looks_like_http_403"), true}};
        // Two scripts for two attempts: the refusal that causes the switch, then the one met in
        // the other mode. Neither sends a progress sample, so the condition that no bytes have
        // arrived holds.
        s.engine->scripts << failsWith(YtDlpException(YtDlpErrorType::accessDenied,
                                                      QStringLiteral("HTTP Error 403"), forbidden))
                          << failsWith(YtDlpException(YtDlpErrorType::loginRequired,
                                                      QStringLiteral("Sign in to confirm you're not a bot")));
        const auto row = s.settled(s.start(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk")).id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::failed);
        // Two requests show that the mode was switched exactly once; a second switch would have
        // asked for a third attempt.
        QCOMPARE(s.engine->requests.size(), 2);
        QCOMPARE(row.errorMessage.value_or(QString()), QStringLiteral("accessDenied:HTTP Error 403"));
        QCOMPARE(s.engine->outcomes.size(), 2);
        // Only the failure that settles the row is reported, with the same kind as the row's
        // message. The second failure, about signing in, must appear in neither.
        QCOMPARE(*s.run.reportedCodes, QStringList{QStringLiteral("accessDenied")});
        // The report carries the status and protocol its message names.
        const QVariantMap reported = s.run.reportedMetadata->first();
        // Both values are taken from the text "HTTP Error 403": the number 403 and the protocol
        // http.
        QCOMPARE(reported.value(QStringLiteral("http_status_code")).toInt(), 403);
        QCOMPARE(reported.value(QStringLiteral("format_protocol")).toString(), QStringLiteral("http"));
    }

    // Every attempt tells the engine which YouTube attempt it is, its chain,
    // its index in the chain and whether it is the HLS fallback, so the
    // engine can record and validate what it resumes.
    void youtubeRecoveryCarriesTheAttemptToTheEngine() {
        Scripted s;
        const QString workspace = QDir(s.run.dir.path()).filePath(QStringLiteral("ws"));
        // Supplies the scripts for the whole recovery: the first attempt, the locator refresh and
        // the HLS fallback, which finally delivers the file.
        s.engine->scripts << youtubeHlsFallbackScripts(workspace,
                                                       s.writeOutput(QStringLiteral("Title [720p].mp4")));
        const auto row = s.settled(s.start(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk")).id);
        KORVEL_COMPARE_ENUM(row.status, DownloadStatus::completed);
        const auto& requests = s.engine->requests;
        QCOMPARE(requests.size(), 3);
        // The id from the first request is the reference for the others. Its form is validated
        // too, because three equal but malformed ids would otherwise pass.
        const auto chain = requests[0].options.youtubeRecoveryChainId;
        QVERIFY(chain && isValidRecoveryChainId(*chain));
        QList<int> indexes;
        QList<bool> fallbacks;
        for (const auto& request : requests) {
            QVERIFY(request.options.youtubeAttempt);
            QCOMPARE(request.options.youtubeRecoveryChainId, chain);
            indexes << request.options.youtubeProcessAttemptIndex;
            fallbacks << request.options.youtubeHlsFallback;
        }
        // The index rises with each engine process and not with each kind of recovery, so the
        // locator refresh gets 1 although it repeats the same attempt.
        QCOMPARE(indexes, (QList<int>{0, 1, 2}));
        QCOMPARE(fallbacks, (QList<bool>{false, false, true}));
        // The locator refresh runs the same attempt in the kept workspace.
        QCOMPARE(requests[1].options.youtubeAttempt->executionKey, requests[0].options.youtubeAttempt->executionKey);
        // The first attempt starts without a workspace. Both later ones must be given the one it
        // left behind, or the data already fetched could not be resumed.
        QCOMPARE(requests[0].options.existingTempDir, std::nullopt);
        QCOMPARE(requests[1].options.existingTempDir, std::optional<QString>(workspace));
        QCOMPARE(requests[2].options.existingTempDir, std::optional<QString>(workspace));
        QVERIFY(requests[2].options.youtubeAttempt->transport == YouTubeTransport::hls);
        QStringList reasons;
        for (const auto& outcome : s.engine->outcomes) {
            reasons << outcome.recoveryReason.value_or(QString());
        }
        // One outcome per attempt, in the order the attempts ran, each naming why that attempt was
        // made.
        QCOMPARE(reasons, (QStringList{"initial", "locator_refresh", "hls_fallback"}));
    }

    // A stuck post-processing step is stopped after the budget the launch
    // worked out from the height the plan carries for its label, not after
    // one read again from the label ("720p" would give 15 minutes).
    void aStuckStepGetsTheLaunchBudget_data() {
        QTest::addColumn<bool>("audio");
        QTest::addColumn<QString>("ending");
        QTest::newRow("recode") << false << " while converting to MP4.";
        QTest::newRow("audio extraction") << true << " during audio extraction.";
    }
    void aStuckStepGetsTheLaunchBudget() {
        QFETCH(bool, audio);
        QFETCH(QString, ending);
        // Builds its own fixture because Scripted is tied to real timers, and waiting out a budget
        // of 90 minutes is only practical with manual ones.
        auto engine = std::make_shared<FakeRunEngine>();
        auto timers = std::make_shared<ManualTimerSource>(std::make_shared<ManualClock>());
        RunFixture run(engine, std::make_shared<SystemClock>(), timers);
        run.services.fileIntegrity = passingIntegrityChecks();
        // Sends one converting sample and leaves the stream open, so the step neither advances nor
        // ends. Closing it would settle the row as an unexpected end instead.
        engine->scripts << [](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
            stream.push(YtDlpProgressUpdate{sample(YtDlpDownloadStatus::converting, 100)});
        };
        auto request = clipRequest(QStringLiteral("https://example.com/clip.mp4"), run.saveFolder);
        if (audio) {
            request.quality.mediaType = MediaType::audio;
        }
        YtdlpFormatPlan plan;
        plan.url = request.videoInfo.url;
        plan.qualityLabel = QStringLiteral("720p");
        // Contradicts the label on purpose. A budget worked out from 4320 lines is 1h 30m, whereas
        // reading "720p" again would give 15 minutes, so the message reveals which height was
        // used.
        plan.qualityLabelHeight = 4320;
        plan.videoFormat = QStringLiteral("mp4");
        // Only the video case plans a recode. This decides which step the timeout message names,
        // converting to MP4 or extracting audio.
        if (!audio) {
            plan.recodeVideo = QStringLiteral("mp4");
        }
        // Launches with the handmade plan directly; the start use case would build its own plan
        // and remove the mismatch between label and height.
        const auto created =
            waitTask(YtDlpDownloadLaunch(run.services)
                         .launch(request, plan, CookieBrowserChoice{}, VideoPlatform::unknown));
        QVERIFY(created.isSuccess());
        const qint64 id = created.dataOrThrow().id;
        // The row must have reached converting before time moves on, otherwise the advance could
        // pass before the limit for this step is running.
        QTRY_VERIFY(run.row(id).status == DownloadStatus::converting);
        // Twelve hours lie far beyond the 90 minutes. The time in the message must be the budget
        // itself and not the time that passed.
        timers->advance(std::chrono::hours(12));
        QTRY_VERIFY(run.row(id).status == DownloadStatus::failed);
        const QString message = run.row(id).errorMessage.value_or(QString());
        QVERIFY2(message.contains(QStringLiteral("post-processing exceeded 1h 30m") + ending),
                 qPrintable(message));
    }

    // What the launch works out once reaches every attempt of the run alike:
    // the output template and the options of the plan the row stores.
    void everyAttemptGetsTheLaunchFacts_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filenameTemplate");
        QTest::addColumn<QString>("outputTemplate");
        QTest::newRow("default template") << "Title" << "%(title)s.%(ext)s"
                                          << "Title [720p].%(ext)s";
        // A percent sign starts a field in a yt-dlp template, so one in a title has to be doubled:
        // "100% Title" becomes "100%% Title", while the extension field keeps its single sign.
        QTest::newRow("percent in the title") << "100% Title" << "%(title)s.%(ext)s"
                                              << "100%% Title [720p].%(ext)s";
        // A template other than the default goes to the engine as written, without the title or
        // the quality label being filled in beforehand.
        QTest::newRow("own template") << "Title" << "%(uploader)s - %(title)s.%(ext)s"
                                      << "%(uploader)s - %(title)s.%(ext)s";
    }
    void everyAttemptGetsTheLaunchFacts() {
        QFETCH(QString, title);
        QFETCH(QString, filenameTemplate);
        QFETCH(QString, outputTemplate);
        Scripted s;
        const QString workspace = QDir(s.run.dir.path()).filePath(QStringLiteral("ws"));
        // The delivered file has its own name, so the planned name stays free.
        s.engine->scripts << youtubeHlsFallbackScripts(workspace,
                                                       s.writeOutput(QStringLiteral("delivered.mp4")));
        auto request =
            clipRequest(QStringLiteral("https://www.youtube.com/watch?v=abcdefghijk"), s.run.saveFolder);
        request.videoInfo.title = title;
        request.filenameTemplate = filenameTemplate;
        request.subtitlesEnabled = true;
        request.subtitlesLanguages = {QStringLiteral("de"), QStringLiteral("fr")};
        request.downloadOptions.speedLimitBytes = 65536;
        const auto created = s.start(std::move(request), s.run.dependencies());
        // Scripted::start returns a default entity when the start is refused, so this stops the
        // test before it waits for a row that does not exist.
        QVERIFY(created.id > 0);
        s.settled(created.id);
        const auto plan = RetryDownloadPlan::tryFromJsonString(s.run.row(created.id).executionPlanJson);
        QVERIFY(plan);
        const auto& requests = s.engine->requests;
        QCOMPARE(requests.size(), 3);
        // Three attempts are compared with the stored plan, so an option that gets lost only in a
        // recovery attempt is caught as well.
        for (const auto& sent : requests) {
            QCOMPARE(sent.outputTemplate, outputTemplate);
            QCOMPARE(sent.subtitles.enabled, plan->subtitlesEnabled);
            QCOMPARE(sent.subtitles.languages, plan->subtitlesLanguages);
            QCOMPARE(sent.options.downloadOptions, plan->downloadOptions);
        }
        // Checks the plan against the values the test set. Without this, requests and plan could
        // agree simply because both had dropped them.
        QCOMPARE(plan->subtitlesLanguages, (QStringList{"de", "fr"}));
        QCOMPARE(plan->downloadOptions.speedLimitBytes, std::optional<qint64>(65536));
    }

    // A live download tells the source executions of its first bytes once
    // and hands back a stream whose start was deferred; a stream they do
    // not take back fails its row.
    void liveStartsReachTheSourceExecutions_data() {
        QTest::addColumn<bool>("requeues");
        QTest::newRow("taken back") << true;
        QTest::newRow("not taken back") << false;
    }
    void liveStartsReachTheSourceExecutions() {
        QFETCH(bool, requeues);
        Scripted s;
        const auto& records = s.run.liveStarts;
        records->requeues = requeues;
        // Two samples with bytes arrive before the deferral, so a start that was announced per
        // sample would appear twice in the records.
        s.engine->scripts << [](YtDlpEventStream& stream, const YtDlpDownloadRequest&) {
            stream.push(YtDlpProgressUpdate{sample(YtDlpDownloadStatus::downloading, 10)});
            stream.push(YtDlpProgressUpdate{sample(YtDlpDownloadStatus::downloading, 20)});
            stream.push(YtDlpLiveStartupDeferred{});
            stream.close();
        };
        StartDownloadRequest request = clipRequest(QStringLiteral("https://example.com/live"), s.run.saveFolder);
        request.requireProcessTreeContainment = true;
        const qint64 id = s.start(std::move(request), s.run.dependencies()).id;
        // The records are filled while the run works through the stream, so the test waits for the
        // deferral, the last of the events, before comparing.
        QVERIFY(QTest::qWaitFor([&] { return !records->deferred.isEmpty(); }));
        QCOMPARE(records->started, QList<qint64>{id});
        QCOMPARE(records->deferred, QList<qint64>{id});
        // A stream that was taken back is not expected to reach a final status, and waiting for
        // one would use up the full ten seconds. Only the refused one is awaited until it settles.
        const DownloadEntity row = requeues ? s.run.row(id) : s.settled(id);
        QCOMPARE(row.status == DownloadStatus::failed, !requeues);
        // Compares the end of the message because an error kind may stand before the text; in the
        // row that was taken back the message must be absent.
        QCOMPARE(row.errorMessage.value_or(QString()).endsWith(kLiveStartupDeferredMessage), !requeues);
    }

    void liveStartSignalsOnceEvenWhenItsRecordFails() {
        const auto records = std::make_shared<RecordedLiveStarts>();
        // The first attempt to write the record throws, and later ones succeed.
        records->failingMarks = 1;
        LiveDownloadStartedSignalGate gate(true, 7, records);
        // Zero bytes at zero percent are no start yet, so nothing is signalled and no record is
        // attempted.
        QVERIFY(!waitTask(gate.observe(0, 0.0)));
        QVERIFY(records->started.isEmpty());
        // The error reaches the caller and the signal does not count as given, so the sample at 20
        // bytes tries again and succeeds. The one at 30 bytes then finds it done and answers
        // false.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, waitTask(gate.observe(10, 1.0)));
        QVERIFY(waitTask(gate.observe(20, 2.0)));
        QVERIFY(!waitTask(gate.observe(30, 3.0)));
        // The fake notes the failed attempt as well, hence the id 7 appears twice for a single
        // successful signal.
        QCOMPARE(records->started, (QList<qint64>{7, 7}));

        // Its owner may go while the record is written; the gate then touches nothing of itself.
        std::unique_ptr<LiveDownloadStartedSignalGate> dropped;
        // The variable must be declared beforehand, since the records take a reference to it while
        // it is still null. It is filled only when the new gate is assigned, before observe uses
        // it.
        dropped = std::make_unique<LiveDownloadStartedSignalGate>(true, 8, std::make_shared<DroppingLiveStarts>(dropped));
        // Still answers true although the gate was destroyed while the record was being written;
        // the check after it confirms that the gate is really gone.
        QVERIFY(waitTask(dropped->observe(10, 1.0)));
        QVERIFY(!dropped);

        // An enabled gate without records is refused in the constructor, not at the first byte.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, LiveDownloadStartedSignalGate(true, 9, nullptr));
    }
};

// Registers the class with the shared test runner, so this file has no main of its own. The moc
// output is included below because a Q_OBJECT class defined in a source file needs its generated
// code in the same translation unit.
KORVEL_TEST_CLASS(AttemptMonitorTest);
#include "tst_attempt_monitor.moc"
