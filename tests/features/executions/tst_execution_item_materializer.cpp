/*
 * Drives ExecutionItemMaterializer through scripted extractions and, in a few tests, through real
 * downloads from a loopback server. A typical test stores an execution with road.prepared(), takes
 * its item with claimed(), passes both to materialize() and then checks the outcome, the addresses
 * in road.extracted and the download rows. Slots ending in _data fill a table whose columns the
 * slot of the same base name fetches, once per row. ExecutionRoad holds the state shared by the
 * steps of one test, so database edits and scripted answers must be in place before the item is
 * claimed or materialized. The planning and metadata tests call static rules directly and need no
 * road.
 */
#include "core/services/circuit_breaker/circuit_breaker_service.h"
#include "core/utils/url/platform_detector.h"
#include "execution_road.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/executions/data/execution_item_materializer.h"
#include "features/executions/domain/execution_item_rules.h"
#include "features/executions/domain/extracted_execution_item.h"
#include "features/download_submission/data/download_road.h"
#include "support/local_http_server.h"
#include "support/test_files.h"
#include "support/test_registry.h"
#include "ytdlp_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <httplib.h>

using namespace korvel;
using namespace korvel::test;

// Makes the outcome type usable as a test data column, which QTest::addColumn and QFETCH need. The
// macro has to stand at global scope and before the first use of the type in a column.
Q_DECLARE_METATYPE(PlaylistMaterializationOutcome)

namespace {

using Outcome = PlaylistMaterializationOutcome;

// Loopback addresses nothing listens on: scripted extraction answers for them.
const QString kItemUrl = u"http://127.0.0.1:9/item.mp4"_s;

// The locator lands in encryptedUrl, the field planningFromThePreset later reads back from the
// chosen quality to tell which offer was taken.
Quality offeredQuality(const QString& text, const QString& locator, MediaType type = MediaType::video) {
    Quality q;
    q.qualityText = text;
    q.encryptedUrl = locator;
    q.mediaType = type;
    return q;
}

// Callers that script an address other than kItemUrl pass it as url, so the media and the key it
// is scripted under agree. An empty list is allowed, as entryMetadataForUnknownSites shows,
// because merging metadata does not depend on any quality.
VideoInfo mediaOffering(QList<Quality> qualities, const QString& url = kItemUrl) {
    VideoInfo info;
    info.url = url;
    info.title = u"Extracted title"_s;
    info.thumbnail = u"https://example.com/extracted.jpg"_s;
    info.availableQualities = std::move(qualities);
    return info;
}

// Takes every execution as already organised.
class OrganizedAlready final : public ExecutionOrganization {
public:
    // Hands the session back unchanged, so the materializer works on exactly the session the test
    // stored. A test that needs an organised collection writes those columns itself.
    QCoro::Task<PlaylistExecutionSession> ensurePlaylistExecutionOrganization(PlaylistExecutionSession session) override {
        co_return session;
    }
    QCoro::Task<bool> preparePlaylistExecutionOrganization(PlaylistExecutionSession) override { co_return true; }
};

} // namespace

class ExecutionItemMaterializerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_xdg;
    // Needed only while the clip is being made, since the server later answers from a copy in
    // memory.
    QTemporaryDir m_media;
    // Declared after the two folders, so it is destroyed before them.
    LocalHttpServer m_server;

    // An owning engine that runs for the whole test.
    static const LifetimeScope& runningEngine() {
        // Created on first use and shared by the tests that do not care about the engine. Nothing
        // may end it, or later tests would see a stopped engine; a test that stops its engine
        // creates a LifetimeScope of its own.
        static const LifetimeScope scope;
        return scope;
    }
    // The choices are passed in rather than created here, so a test can look into the same store
    // the materializer writes to. The engine is optional so that refusesToBeBuiltWithoutItsEngine
    // can pass no life at all.
    static std::shared_ptr<ExecutionItemMaterializer>
    materializerOver(ExecutionRoad& road, std::shared_ptr<PendingHeroChoices> choices,
                     std::optional<Lifetime> engine = Lifetime(runningEngine())) {
        ExecutionItemMaterializer::Ports ports;
        // Submission, extraction and library come from the same DownloadRoad, the one a test
        // disposes to play a shutdown.
        ports.submitter = road.road->downloadRoad;
        ports.extraction = leasedExtractionOf(*road.road->downloadRoad);
        ports.library = road.road->downloadRoad->library();
        ports.repository = road.repo;
        ports.sourceRepository = road.sources;
        ports.clock = std::make_shared<SystemClock>();
        ports.heroChoices = std::move(choices);
        ports.organization = std::make_shared<OrganizedAlready>();
        // The road restarts deferred live downloads as `liveResumes` says.
        ports.downloads = road.own<ExecutionDownloads>();
        ports.engineLife = engine;
        return std::make_shared<ExecutionItemMaterializer>(std::move(ports));
    }
    // The first item of the execution as the coordinator hands it over: claimed by this runtime.
    static PlaylistExecutionItem claimed(ExecutionRoad& road, const QString& id) {
        const std::optional<PlaylistExecutionItem> item =
            waitTask(road.repo->claimNextForPreparation(id, u"attempt-1"_s, u"playlist-test"_s));
        // With nothing to claim, a default item is returned, so a badly prepared execution shows
        // up as a failed comparison in the test and not as a bad optional access here.
        return item.value_or(PlaylistExecutionItem{});
    }
    // Blocks until the coroutine has answered. The session is fetched inside this call, after the
    // caller's arguments were evaluated, so it is read after claimed() has run and after any
    // road.sql edits the test made before it.
    static PlaylistMaterializationResult materialize(ExecutionRoad& road,
                                                     ExecutionItemMaterializer& materializer,
                                                     const QString& id, const PlaylistExecutionItem& item) {
        return waitTask(
            materializer.materializePlaylistExecutionItem(road.sessionOf(id), item, VideoPreview{}));
    }

private Q_SLOTS:
    void initTestCase() {
        // Comes first so that whatever the following steps look up in the user's folders already
        // resolves to the temporary one.
        test::isolateXdgFolders(m_xdg.path());
        const QByteArray clip = makeClip(m_media.path(), 2);
        // A failure here ends initTestCase, and QtTest then runs none of the tests, so no download
        // test can fail later for want of a clip.
        QVERIFY2(!clip.isEmpty(), "ffmpeg could not make the test clip");
        // The handler outlives this function, so it holds the bytes through a shared pointer
        // captured by value.
        const auto bytes = std::make_shared<std::string>(clip.toStdString());
        m_server.server().Get("/clip.mp4", [bytes](const httplib::Request&, httplib::Response& res) {
            res.set_content(*bytes, "video/mp4");
        });
        // Started after the route is registered, so no request can reach a server that does not
        // know the clip yet.
        m_server.start();
    }

    void aDeferredLiveDownloadRestartsWithoutExtracting_data() {
        QTest::addColumn<bool>("resumes");
        QTest::addColumn<PlaylistMaterializationOutcome>("outcome");
        QTest::addColumn<QList<qint64>>("linked");
        QTest::addColumn<std::optional<QString>>("error");
        // The streamed values must match the columns in order and in exact type, which is why an
        // absent error is written as an empty std::optional<QString> and not as std::nullopt.
        QTest::newRow("restarted") << true << Outcome::queued << QList<qint64>{42}
                                   << std::optional<QString>();
        QTest::newRow("neither restarted nor requeued")
            << false << Outcome::failed << QList<qint64>{}
            << std::optional<QString>(u"live_download_resume_failed"_s);
    }
    void aDeferredLiveDownloadRestartsWithoutExtracting() {
        QFETCH(bool, resumes);
        QFETCH(PlaylistMaterializationOutcome, outcome);
        QFETCH(QList<qint64>, linked);
        QFETCH(std::optional<QString>, error);
        ExecutionRoad road;
        road.liveResumes = resumes;
        road.prepared(u"e1"_s, {kItemUrl}, videoPreset());
        PlaylistExecutionItem item = claimed(road, u"e1"_s);
        // Only this local copy of the item is changed, not its database row. A linked download
        // together with the live status is what sends the materializer down the restart path in
        // place of an extraction.
        item.downloadId = 42;
        item.liveStatus = u"is_live"_s;
        const auto materializer = materializerOver(road, std::make_shared<PendingHeroChoices>());

        const PlaylistMaterializationResult result = materialize(road, *materializer, u"e1"_s, item);
        QCOMPARE(result.outcome, outcome);
        QCOMPARE(result.linkedDownloadIds(), linked);
        QCOMPARE(result.errorMessage, error);
        // Holds for both rows: a refused restart is still tried exactly once, and it is reported
        // as a failure without falling back to a fresh extraction.
        QCOMPARE(road.resumedLive, QList<qint64>{42});
        QVERIFY(road.extracted.isEmpty());
    }

    void anExecutionControlledDuringExtractionStartsNothing_data() {
        QTest::addColumn<QString>("sourceKind");
        QTest::addColumn<QString>("control");
        QTest::addColumn<PlaylistMaterializationOutcome>("outcome");
        // Two kinds times three controls give six rows, named for instance "playlist paused" or
        // "single_media deleted". A deleted execution is expected to answer cancelled, the same as
        // a cancelled one.
        for (const QString& kind : {u"playlist"_s, u"single_media"_s}) {
            QTest::addRow("%s paused", qPrintable(kind)) << kind << u"pause"_s << Outcome::paused;
            QTest::addRow("%s cancelled", qPrintable(kind)) << kind << u"cancel"_s << Outcome::cancelled;
            QTest::addRow("%s deleted", qPrintable(kind)) << kind << u"delete"_s << Outcome::cancelled;
        }
    }
    // The control that arrives while the item is extracted is read before the
    // road is asked to start it: nothing is kept in the extraction history,
    // no row is made and a header start waits for no choice.
    void anExecutionControlledDuringExtractionStartsNothing() {
        QFETCH(QString, sourceKind);
        QFETCH(QString, control);
        QFETCH(PlaylistMaterializationOutcome, outcome);
        // Declared before the road because the history hook inside the road's ports refers to it;
        // the road is then destroyed first.
        QStringList kept;
        ExecutionRoad road({}, [&kept](FakeIntakePorts& ports) {
            ports.addToHistory = [&kept](QString url, VideoInfo) { kept << url; };
        });
        const QString id = sourceKind == u"single_media"_s ? u"hero-1"_s : u"e1"_s;
        road.prepared(id, {kItemUrl}, videoPreset(), sourceKind);
        // The offer is one that videoPreset() matches, as the "video match" row of
        // planningFromThePreset shows. Without the control the item could start, so the empty rows
        // checked below are due to the control and not to a missing match.
        road.scripted.insert(kItemUrl, mediaOffering({offeredQuality(u"1080p"_s, u"ytdlp:1080:mp4"_s)}));
        const std::shared_ptr<PlaylistExecutionRepository> repository = road.repo;
        // A coroutine lambda keeps its captures in the closure and not in the coroutine frame. The
        // closure therefore has to stay stored in road.duringExtraction until the coroutine ends,
        // and the by-value captures keep the repository, the control and the id valid across each
        // co_await.
        road.duringExtraction = [repository, control, id]() -> QCoro::Task<> {
            if (control == u"pause"_s) {
                auto pausing = repository->pauseExecution(id);
                co_await std::move(pausing);
            } else if (control == u"cancel"_s) {
                auto cancelling = repository->cancelExecution(id);
                co_await std::move(cancelling);
            } else {
                auto deleting = repository->deleteExecution(id);
                co_await std::move(deleting);
            }
        };
        const auto choices = std::make_shared<PendingHeroChoices>();
        const auto materializer = materializerOver(road, choices);

        const PlaylistMaterializationResult result =
            materialize(road, *materializer, id, claimed(road, id));
        QCOMPARE(result.outcome, outcome);
        // Shows that the extraction really ran, once. Without this check the test would also pass
        // if the control had stopped the item before the extraction, which is a different path.
        QCOMPARE(road.extracted, QStringList{kItemUrl});
        QVERIFY(kept.isEmpty());
        QVERIFY(!choices->find(id));
        QVERIFY(road.road->rows().isEmpty());
    }

    // Without its engine's life the materializer could not tell when to stop.
    void refusesToBeBuiltWithoutItsEngine() {
        ExecutionRoad road;
        // The std::nullopt must be spelled out, because leaving the argument off would fall back
        // to the running engine and nothing would be thrown.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 materializerOver(road, std::make_shared<PendingHeroChoices>(), std::nullopt));
    }

    void theRoadGoesOnWhileTheEngineAndTheRoadRun_data() {
        QTest::addColumn<bool>("engineStops");
        QTest::addColumn<bool>("roadShutsDown");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("both run") << false << false << true;
        QTest::newRow("the engine stopped") << true << false << false;
        QTest::newRow("the road shut down") << false << true << false;
    }
    // The test a start hands the road is answered by the road's side alone.
    void theRoadGoesOnWhileTheEngineAndTheRoadRun() {
        QFETCH(bool, engineStops);
        QFETCH(bool, roadShutsDown);
        QFETCH(bool, goesOn);
        ExecutionRoad road;
        LifetimeScope engine;
        DownloadRoad& concrete = *road.road->downloadRoad;
        // Uses the aliasing constructor of shared_ptr: the pointer addresses the DownloadRoad,
        // while the ownership it shares is that of road.road->controller. Holding submitter thus
        // keeps the controller alive without creating a second owner for the road.
        const std::shared_ptr<DownloadRoad> submitter(road.road->controller, &concrete);
        // Built while both sides still run and called only after one of them may have stopped, so
        // it has to look at their state at the time of the call. An answer fixed at creation would
        // fail the second and third rows.
        const DownloadSubmitter::ContinueTest test = DownloadSubmitter::whileRunning(submitter, Lifetime(engine));
        if (engineStops)
            engine.end();
        if (roadShutsDown)
            submitter->dispose();
        QCOMPARE(test(), goesOn);
    }

    // Once the owning engine stopped, an item is neither extracted nor started.
    void anItemOfAStoppedEngineStartsNothing() {
        ExecutionRoad road;
        road.prepared(u"e1"_s, {kItemUrl}, videoPreset());
        road.scripted.insert(kItemUrl, mediaOffering({offeredQuality(u"1080p"_s, u"ytdlp:1080:mp4"_s)}));
        LifetimeScope stopped;
        // Ended before the materializer is built. A life that is already over is accepted by the
        // constructor, unlike a missing one, and leads to a cancelled item when the item is
        // materialized.
        stopped.end();
        const auto materializer = materializerOver(road, std::make_shared<PendingHeroChoices>(), Lifetime(stopped));

        const PlaylistMaterializationResult result =
            materialize(road, *materializer, u"e1"_s, claimed(road, u"e1"_s));
        QCOMPARE(result.outcome, Outcome::cancelled);
        QVERIFY(road.extracted.isEmpty());
        QVERIFY(road.road->rows().isEmpty());
    }

    // The extraction waits out its site's open breaker: the engine stopping or
    // the road shutting down gives the wait up before anything is extracted;
    // a breaker that closes lets the extraction run.
    void theExtractionWaitsOutItsSitesBreaker_data() {
        QTest::addColumn<QString>("during");
        QTest::addColumn<PlaylistMaterializationOutcome>("outcome");
        QTest::addColumn<QStringList>("extracted");
        QTest::newRow("the engine stops") << u"engine"_s << Outcome::cancelled << QStringList();
        QTest::newRow("the road shuts down") << u"road"_s << Outcome::cancelled << QStringList();
        QTest::newRow("the breaker closes") << u"breaker"_s << Outcome::failed << QStringList{kItemUrl};
    }
    void theExtractionWaitsOutItsSitesBreaker() {
        QFETCH(QString, during);
        QFETCH(PlaylistMaterializationOutcome, outcome);
        QFETCH(QStringList, extracted);
        const auto breaker =
            std::make_shared<CircuitBreakerService>(std::make_shared<SteadyMonotonicClock>());
        // The road and the test share one breaker, so the failures recorded below are those the
        // extraction meets.
        ExecutionRoad road({}, [breaker](FakeIntakePorts& services) { services.breaker = breaker; });
        road.prepared(u"e1"_s, {kItemUrl}, videoPreset());
        // Scripted as a failure so that the row where the breaker closes ends as failed once the
        // extraction has run. That sets it apart from the two cancelled rows without starting a
        // download.
        road.failures.insert(kItemUrl, u"ERROR: the site refused"_s);
        // The breaker counts per key, so the key must be derived from the item's URL in the same
        // way as the extraction derives it; another key would leave the item's breaker closed and
        // nothing would wait.
        const QString key = PlatformDetector::circuitKey(kItemUrl);
        for (int i = 0; i < 3; ++i)
            breaker->recordFailure(key);
        // Guards the setup: if three failures no longer opened the breaker, the extraction would
        // start at once and the rows below would test nothing about waiting.
        QVERIFY(breaker->getState(key) == CircuitBreakerState::open);
        LifetimeScope engine;
        const auto materializer =
            materializerOver(road, std::make_shared<PendingHeroChoices>(), Lifetime(engine));
        DownloadRoad& concrete = *road.road->downloadRoad;
        // Runs once the materialization is parked on the breaker's first step.
        QTimer::singleShot(0, [&] {
            // The lambda refers to locals of the test. They stay valid because materialize() below
            // does not return, and so does not leave this scope, until the item has its answer.
            if (during == u"engine"_s)
                engine.end();
            else if (during == u"road"_s)
                concrete.dispose();
            else
                breaker->recordSuccess(key);
        });
        const PlaylistMaterializationResult result =
            materialize(road, *materializer, u"e1"_s, claimed(road, u"e1"_s));
        QCOMPARE(result.outcome, outcome);
        // The list is empty for the two stops, which proves the wait was given up before the
        // extraction, and has one entry once the breaker closes.
        QCOMPARE(road.extracted, extracted);
    }

    // An automatic single start whose preset matches nothing waits for the
    // user's choice with what was extracted; the next preparation takes the
    // stored media and the chosen plan without extracting again.
    void aHeroRequestWithoutAMatchWaitsForTheChoice() {
        ExecutionRoad road;
        road.prepared(u"hero-1"_s, {kItemUrl}, videoPreset(), u"single_media"_s);
        // Media with audio only cannot satisfy a video preset, which gives the missing match this
        // test needs.
        road.scripted.insert(kItemUrl, audioOnlyMedia(kItemUrl));
        const auto choices = std::make_shared<PendingHeroChoices>();
        const auto materializer = materializerOver(road, choices);
        // Claimed once and used for both preparations, so the second differs from the first only
        // in what the choices hold.
        const PlaylistExecutionItem item = claimed(road, u"hero-1"_s);

        const PlaylistMaterializationResult waiting = materialize(road, *materializer, u"hero-1"_s, item);
        QCOMPARE(waiting.outcome, Outcome::awaitingChoice);
        const std::optional<PendingHeroChoice> pending = choices->find(u"hero-1"_s);
        QVERIFY(pending);
        QCOMPARE(pending->info.title, u"Extracted title"_s);
        QCOMPARE(pending->preset.id, u"p1080"_s);
        // What is pending carries no plan yet. It is choosePlan() below that adds one, and its
        // presence is what lets the second preparation go on.
        QVERIFY(!pending->plan);
        // The extracted title and thumbnail are written to the item's row even though nothing was
        // started.
        QCOMPARE(road.item(u"title"_s, u"hero-1"_s, u"v0"_s), u"Extracted title"_s);
        QCOMPARE(road.item(u"thumbnail"_s, u"hero-1"_s, u"v0"_s), u"https://example.com/extracted.jpg"_s);

        // A skipped plan keeps the test free of a download while still proving the plan was used:
        // planning again from the preset would have answered awaitingChoice a second time.
        QVERIFY(choices->choosePlan(u"hero-1"_s, BatchDownloadPlan::of(BatchDownloadPlanOutcome::skipped)));
        const PlaylistMaterializationResult chosen = materialize(road, *materializer, u"hero-1"_s, item);
        QCOMPARE(chosen.outcome, Outcome::skipped);
        // One entry after two preparations: the second took the media stored with the choice.
        QCOMPARE(road.extracted, QStringList{kItemUrl});
    }

    void anExtractionFailureAnswersItsReadableText() {
        ExecutionRoad road;
        road.prepared(u"e1"_s, {kItemUrl}, videoPreset());
        road.failures.insert(kItemUrl, u"ERROR: HTTP Error 404: Not Found"_s);
        const auto materializer = materializerOver(road, std::make_shared<PendingHeroChoices>());

        const PlaylistMaterializationResult result =
            materialize(road, *materializer, u"e1"_s, claimed(road, u"e1"_s));
        QCOMPARE(result.outcome, Outcome::failed);
        // The expected text is produced from the same exception and not written out, so the test
        // pins which failure is reported, with which URL, and leaves the wording free to change.
        const QString expected = AppExceptionX::readableMessage(
            std::make_exception_ptr(AppException::download(u"ERROR: HTTP Error 404: Not Found"_s, kItemUrl)),
            {});
        QCOMPARE(result.errorMessage, std::optional<QString>(expected));
    }

    // A structured article is extracted from its page, other items from their own URL.
    void aStructuredArticleIsExtractedFromItsPage() {
        ExecutionRoad road;
        const QString page = u"http://127.0.0.1:9/article.html"_s;
        road.prepared(u"e1"_s, {kItemUrl}, videoPreset(), u"playlist"_s, u"unknown"_s);
        // Has to run before the item is claimed, so the claimed copy carries the new values. No
        // WHERE is needed since the road holds a single item.
        road.sql(u"UPDATE playlist_execution_items SET canonical_media_id = 'structured:a1', raw_url = ?"_s,
                 {page});
        // The page may fail to extract, because the test looks only at which address was asked for
        // and leaves the result unread.
        road.failures.insert(page, u"ERROR: nothing here"_s);
        const auto materializer = materializerOver(road, std::make_shared<PendingHeroChoices>());

        materialize(road, *materializer, u"e1"_s, claimed(road, u"e1"_s));
        QCOMPARE(road.extracted, QStringList{page});
    }

    void aTikTokItemStartsItsChosenOutputs_data() {
        QTest::addColumn<QString>("sessionPlatform");
        QTest::addColumn<QString>("itemPlatform");
        // Either side is enough: the platform of the session or that of the item alone marks the
        // item as TikTok.
        QTest::newRow("a TikTok source") << u"tiktok"_s << u"unknown"_s;
        QTest::newRow("a TikTok item of another source") << u"unknown"_s << u"tiktok"_s;
    }
    // A TikTok item never goes through the preset and yt-dlp road: here its
    // stored options are unreadable, so it fails before anything is resolved.
    void aTikTokItemStartsItsChosenOutputs() {
        QFETCH(QString, sessionPlatform);
        QFETCH(QString, itemPlatform);
        ExecutionRoad road;
        road.prepared(u"e1"_s, {kItemUrl}, videoPreset());
        // An empty array is valid JSON but not an object holding options, so reading the stored
        // options fails even though the text parses.
        road.sql(u"UPDATE playlist_execution_sessions SET source_platform = ?, default_preset_json = '[]'"_s,
                 {sessionPlatform});
        road.sql(u"UPDATE playlist_execution_items SET source_platform = ?"_s, {itemPlatform});
        // Usable media is scripted on purpose. If the item took the preset road after all, it
        // would be extracted and the last check would fail.
        road.scripted.insert(kItemUrl, mediaOffering({offeredQuality(u"1080p"_s, u"ytdlp:1080:mp4"_s)}));
        const auto materializer = materializerOver(road, std::make_shared<PendingHeroChoices>());

        const PlaylistMaterializationResult result =
            materialize(road, *materializer, u"e1"_s, claimed(road, u"e1"_s));
        QCOMPARE(result.outcome, Outcome::failed);
        QCOMPARE(result.errorMessage,
                 std::optional<QString>(
                     u"TikTok download options are unavailable. Please try this item again."_s));
        QVERIFY(road.extracted.isEmpty());
    }

    void planningFromThePreset_data() {
        QTest::addColumn<FormatPresetExtended>("preset");
        QTest::addColumn<QList<Quality>>("offered");
        QTest::addColumn<BatchDownloadPlanOutcome>("outcome");
        QTest::addColumn<QString>("locator");
        QTest::addColumn<QString>("label");
        QTest::addColumn<std::optional<double>>("bitrate");
        // Built from the video preset so that the audio settings are the ones that differ. With
        // the "auto" container the plan is expected to settle on mp3.
        FormatPresetExtended audio = videoPreset();
        audio.audioOnly = true;
        audio.containerFormat = u"auto"_s;
        audio.audioBitrate = 192;
        audio.audioQualityIntent = AudioQualityIntent::explicitBitrate;
        FormatPresetExtended bare = audio;
        bare.audioBitrate = std::nullopt;
        bare.audioQualityIntent = AudioQualityIntent::bestAvailable;
        FormatPresetExtended m4a = audio;
        // The spaces and capitals test the clean-up of the container name: " M4A " must give the
        // locator "ytdlp:audio:m4a" and the label "M4A · 192kbps".
        m4a.containerFormat = u" M4A "_s;
        // The 720p offer comes first, so a plan that simply took the first quality would fail the
        // 1080p row.
        const QList<Quality> video{offeredQuality(u"720p"_s, u"ytdlp:720:mp4"_s),
                                   offeredQuality(u"1080p"_s, u"ytdlp:1080:mp4"_s)};
        // The offers are video only, yet the audio preset is ready. The locator "ytdlp:audio:mp3"
        // is not among the offers: it is composed from the container, and the label from the
        // container and the bitrate.
        QTest::newRow("audio, auto container, 192 kbps")
            << audio << video << BatchDownloadPlanOutcome::ready << u"ytdlp:audio:mp3"_s << u"MP3 · 192kbps"_s
            << std::optional<double>(192);
        QTest::newRow("audio without bitrate") << bare << video << BatchDownloadPlanOutcome::ready
                                               << u"ytdlp:audio:mp3"_s << u"MP3"_s << std::optional<double>();
        QTest::newRow("audio in m4a")
            << m4a << video << BatchDownloadPlanOutcome::ready << u"ytdlp:audio:m4a"_s << u"M4A · 192kbps"_s
            << std::optional<double>(192);
        QTest::newRow("video match") << videoPreset() << video << BatchDownloadPlanOutcome::ready
                                     << u"ytdlp:1080:mp4"_s << u"1080p"_s << std::optional<double>();
        // Image offers from the gallery are taken as they are, although the preset asks for video.
        QTest::newRow("gallery, whatever the preset")
            << videoPreset()
            << QList<Quality>{offeredQuality(u"All images"_s, u"gallerydl:all:3"_s, MediaType::image)}
            << BatchDownloadPlanOutcome::ready << u"gallerydl:all:3"_s << u"All images"_s
            << std::optional<double>();
        QTest::newRow("video preset over audio")
            << videoPreset() << audioOnlyMedia(kItemUrl).availableQualities
            << BatchDownloadPlanOutcome::noMatch << QString() << QString() << std::optional<double>();
        // The same audio preset is ready over video alone, but one image beside the video turns
        // the plan into noMatch.
        QTest::newRow("images beside video")
            << audio
            << QList<Quality>{offeredQuality(u"1080p"_s, u"ytdlp:1080:mp4"_s),
                              offeredQuality(u"Photo"_s, u"p1"_s, MediaType::image)}
            << BatchDownloadPlanOutcome::noMatch << QString() << QString() << std::optional<double>();
    }
    void planningFromThePreset() {
        QFETCH(FormatPresetExtended, preset);
        QFETCH(QList<Quality>, offered);
        QFETCH(BatchDownloadPlanOutcome, outcome);
        QFETCH(QString, locator);
        QFETCH(QString, label);
        QFETCH(std::optional<double>, bitrate);
        // Set here once for the rows, on the local copy that QFETCH made, and expected back below
        // as the plan's base path.
        preset.saveLocation = u"/media/picked"_s;
        PlaylistExecutionSession session;
        // The preset travels as JSON inside the session, so a field lost in writing or reading it
        // would show up in the plan.
        session.defaultPresetJson = QString::fromStdString(preset.toJson().dump());
        PlaylistExecutionItem item;
        item.canonicalUrl = kItemUrl;

        const std::optional<BatchDownloadPlan> planned = ExecutionItemMaterializer::presetPlan(
            ExtractedExecutionItem::of(mediaOffering(offered), item, session));
        QVERIFY(planned);
        const BatchDownloadPlan& plan = *planned;
        QCOMPARE(plan.outcome, outcome);
        // The quality and the configuration are dereferenced below, and only a ready plan is
        // expected to hold them.
        if (outcome != BatchDownloadPlanOutcome::ready)
            return;
        QCOMPARE(plan.quality->encryptedUrl, locator);
        QCOMPARE(plan.quality->qualityText, label);
        if (preset.audioOnly) {
            QCOMPARE(plan.quality->tbr, bitrate);
            QVERIFY(plan.quality->isAudioOnly);
        }
        QVERIFY(plan.config->requireProcessTreeContainment);
        QCOMPARE(plan.basePathOverride, std::optional<QString>(u"/media/picked"_s));
    }

    void anExtractedItemIsRecordedBeforeItsStartIsDecided_data() {
        QTest::addColumn<QString>("sourceKind");
        QTest::addColumn<bool>("audioOnly");
        QTest::addColumn<bool>("stopsAfterRecord");
        QTest::addColumn<bool>("presetBroken");
        QTest::addColumn<PlaylistMaterializationOutcome>("outcome");
        QTest::newRow("started") << u"playlist"_s << false << false << false << Outcome::queued;
        QTest::newRow("a single start without a match waits for the choice")
            << u"single_media"_s << true << false << false << Outcome::awaitingChoice;
        QTest::newRow("a playlist item without a match fails")
            << u"playlist"_s << true << false << false << Outcome::failed;
        QTest::newRow("the engine stops between the record and the start")
            << u"playlist"_s << false << true << false << Outcome::cancelled;
        // The offer matches the preset, so cancelled here comes from the stopped engine. The
        // execution must not end up waiting for a choice either, which the check on choices
        // confirms.
        QTest::newRow("a single start stops between the record and its plan")
            << u"single_media"_s << false << true << false << Outcome::cancelled;
        // The outcome of this row is never compared, because the materializer throws instead of
        // answering. Its value matters only in that it is not awaitingChoice, so no pending choice
        // is expected.
        QTest::newRow("an unreadable preset is reported after the record")
            << u"playlist"_s << false << false << true << Outcome::failed;
    }
    // The road keeps the extraction in its history first, whatever becomes
    // of the start, and notes the execution's group only for what it starts.
    void anExtractedItemIsRecordedBeforeItsStartIsDecided() {
        QFETCH(QString, sourceKind);
        QFETCH(bool, audioOnly);
        QFETCH(bool, stopsAfterRecord);
        QFETCH(bool, presetBroken);
        QFETCH(PlaylistMaterializationOutcome, outcome);
        // The engine and the list come before the road since the hook below refers to both.
        LifetimeScope engine;
        QStringList kept;
        ExecutionRoad road({}, [&](FakeIntakePorts& ports) {
            ports.addToHistory = [&](QString extracted, VideoInfo) {
                kept << extracted;
                // Ending the engine inside the history hook places the stop exactly after the
                // record and before the start is decided, with no timing involved.
                if (stopsAfterRecord)
                    engine.end();
            };
        });
        const QString id = sourceKind == u"single_media"_s ? u"hero-1"_s : u"e1"_s;
        const QString url = m_server.baseUrl() + u"/clip.mp4"_s;
        FormatPresetExtended preset = videoPreset(0);
        preset.containerFormat = u"auto"_s;
        road.prepared(id, {url}, preset, sourceKind, u"unknown"_s);
        // The "started" row is the one left without a script, so its clip is extracted from the
        // loopback server. The other rows never get as far as a download and use scripted media.
        if (audioOnly)
            road.scripted.insert(url, audioOnlyMedia(url));
        else if (stopsAfterRecord || presetBroken)
            road.scripted.insert(url, mediaOffering({offeredQuality(u"1080p"_s, u"ytdlp:1080:mp4"_s)}, url));
        if (presetBroken)
            road.sql(u"UPDATE playlist_execution_sessions SET default_preset_json = '[]'"_s);
        const auto choices = std::make_shared<PendingHeroChoices>();
        const auto materializer = materializerOver(road, choices, Lifetime(engine));
        const PlaylistExecutionItem item = claimed(road, id);

        // Caught turns an exception from the task into a value, so the history and the choices can
        // be checked first, for the throwing row as well as the others.
        const Caught<PlaylistMaterializationResult> answer = waitTask(
            caught(materializer->materializePlaylistExecutionItem(road.sessionOf(id), item, VideoPreview{})));
        // Checked for each row before the outcome: failed, cancelled and waiting items were
        // recorded just like the started one.
        QCOMPARE(kept, QStringList{url});
        QCOMPARE(answer.isFailure(), presetBroken);
        QCOMPARE(choices->find(id).has_value(), outcome == Outcome::awaitingChoice);
        if (presetBroken) {
            QVERIFY_THROWS_EXCEPTION(FormatError, std::rethrow_exception(answer.exceptionOrNull()));
            QVERIFY(road.road->rows().isEmpty());
            return;
        }
        const PlaylistMaterializationResult result = answer.dataOrThrow();
        QCOMPARE(result.outcome, outcome);
        // An unreadable preset has already returned above, so the failure left here is the
        // playlist item without a match. The same media under a single start waits for the choice.
        if (outcome == Outcome::failed)
            QCOMPARE(result.errorMessage,
                     std::optional<QString>(u"playlist_preset_has_no_matching_format"_s));
        if (outcome != Outcome::queued) {
            QVERIFY(road.road->rows().isEmpty());
            return;
        }
        DownloadEntity done;
        // Waits for the download of this URL and fills done from it, so the group fields are read
        // from the stored download and not from the materializer's answer.
        road.waitUntilFinished(url, done);
        QCOMPARE(result.linkedDownloadIds(), QList<qint64>{done.id});
        QCOMPARE(done.playlistId, std::optional<QString>(road.sessionOf(id).downloadGroupId()));
        QCOMPARE(done.playlistIndex, std::optional<qint64>(item.position));
        QCOMPARE(done.playlistTitle, std::optional<QString>(road.sessionOf(id).title));
    }

    void entryMetadataForUnknownSites_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("extractedTitle");
        QTest::addColumn<QString>("title");
        // The entry's URL ends in talk.mp4, so a title of "talk.mp4" or "talk" merely repeats the
        // address and gives way to the entry's own title. "A real talk" says more and is kept.
        QTest::newRow("last segment") << u"unknown"_s << u"talk.mp4"_s << u"Entry title"_s;
        QTest::newRow("last segment without extension") << u"unknown"_s << u"talk"_s << u"Entry title"_s;
        QTest::newRow("blank") << u"unknown"_s << u"  "_s << u"Entry title"_s;
        QTest::newRow("a real title") << u"unknown"_s << u"A real talk"_s << u"A real talk"_s;
        QTest::newRow("a known site keeps its extraction") << u"vimeo"_s << u"talk"_s << u"talk"_s;
    }
    void entryMetadataForUnknownSites() {
        QFETCH(QString, platform);
        QFETCH(QString, extractedTitle);
        QFETCH(QString, title);
        VideoInfo info = mediaOffering({});
        info.title = extractedTitle;
        // Blank and not empty, so the rule has to trim before it decides that the thumbnail is
        // missing.
        info.thumbnail = u" "_s;
        const VideoInfo merged = ExecutionItemRules::videoInfoWithSelectedEntryMetadata(
            info, u" Author "_s, u"https://example.com/talks/talk.mp4"_s, platform,
            u" https://example.com/t.jpg "_s, u" Entry title "_s);
        QCOMPARE(merged.title, title);
        if (platform == u"unknown"_s) {
            QCOMPARE(merged.thumbnail, std::optional<QString>(u"https://example.com/t.jpg"_s));
            QCOMPARE(merged.author->username, u"Author"_s);
        } else {
            // For a known site nothing is merged: the blank thumbnail stays and the author passed
            // in is not added.
            QCOMPARE(merged, info);
        }
    }

    void structuredArticlePage_data() {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("mediaId");
        QTest::addColumn<QString>("rawUrl");
        QTest::addColumn<std::optional<QString>>("page");
        const QString url = u"https://example.com/media.mp4"_s;
        QTest::newRow("article") << u"unknown"_s << u"structured:1"_s << u" https://example.com/a "_s
                                 << std::optional<QString>(u"https://example.com/a"_s);
        // A raw URL equal to the item's own URL names no separate page, so the answer is empty and
        // the item would be extracted from its own address.
        QTest::newRow("raw URL is the item's")
            << u"unknown"_s << u"structured:1"_s << url << std::optional<QString>();
        QTest::newRow("not structured")
            << u"unknown"_s << u"url:1"_s << u"https://example.com/a"_s << std::optional<QString>();
        QTest::newRow("known site") << u"youtube"_s << u"structured:1"_s << u"https://example.com/a"_s
                                    << std::optional<QString>();
        QTest::newRow("blank raw URL")
            << u"unknown"_s << u"structured:1"_s << u"  "_s << std::optional<QString>();
    }
    void structuredArticlePage() {
        QFETCH(QString, platform);
        QFETCH(QString, mediaId);
        QFETCH(QString, rawUrl);
        QFETCH(std::optional<QString>, page);
        // All conditions must hold for a page: an unknown platform, a media id starting with
        // "structured:", and a raw URL that is not blank and differs from the item's. The page
        // comes back trimmed.
        QCOMPARE(ExecutionItemRules::structuredArticleSourcePageUrl(
                     mediaId, u"https://example.com/media.mp4"_s, rawUrl, platform),
                 page);
    }

    // From an accepted execution to a file: the run prepares the item, the
    // real yt-dlp extracts and downloads it from the loopback server, and the
    // download is linked to the item inside the execution's group; the
    // extraction is kept in the extraction history.
    void aPlaylistItemBecomesAFileOfItsGroup() {
        QStringList kept;
        ExecutionRoad road({}, [&kept](FakeIntakePorts& ports) {
            ports.addToHistory = [&kept](QString extracted, VideoInfo) { kept << extracted; };
        });
        const QString url = m_server.baseUrl() + u"/clip.mp4"_s;
        FormatPresetExtended preset = videoPreset(0);
        preset.containerFormat = u"auto"_s;
        road.prepared(u"e1"_s, {url}, preset, u"playlist"_s, u"unknown"_s);

        // Runs the whole execution through the runner, which claims and prepares the item itself,
        // so claimed() and materialize() are not used here.
        waitTask(road.runner->runPlaylistExecution(u"e1"_s));
        QVERIFY2(road.preparationErrors.isEmpty(), qPrintable(road.preparationErrors.join(u", "_s)));
        // The column stays empty when no download was linked. The next check then prints the
        // item's stored error, which tells why the start failed.
        const QString linked = road.item(u"download_id"_s, u"e1"_s, u"v0"_s);
        QVERIFY2(!linked.isEmpty(), qPrintable(road.item(u"error_message"_s, u"e1"_s, u"v0"_s)));
        DownloadEntity done;
        road.waitUntilFinished(url, done);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        QCOMPARE(QString::number(done.id), linked);
        QCOMPARE(done.playlistId, std::optional<QString>(road.sessionOf(u"e1"_s).downloadGroupId()));
        QVERIFY(QFileInfo::exists(QDir(done.savePath).filePath(done.filename)));
        QCOMPARE(kept, QStringList{url});
    }

    // In a brand that keeps downloads in the library, the item is saved in the
    // execution's collection, which then stays and is no longer provisional.
    void aStartKeepsTheExecutionsProvisionalCollection() {
        // Lives longer than the road, whose ports receive its services. It can be bound only after
        // the road exists, since it works on the road's database, and it must be bound before the
        // first collection call.
        LibraryStandIn library;
        ExecutionRoad road({}, [&library](FakeIntakePorts& s) { s.library = library.services; });
        library.bind(road.road->run.database);
        const std::shared_ptr<LibraryRepository> collections = library.repository;
        const LibraryCollection made =
            waitTask(collections->createProvisionalCollection(u"col_exec_e1"_s, library.root.path(), u"Mix"_s,
                                                              std::nullopt))
                .dataOrThrow();
        const QString folder =
            waitTask(collections->resolveCollectionPath(made.id, library.root.path())).dataOrThrow();
        // Counts the file operations stored for the collection; a provisional collection has one
        // such row, and keeping the collection removes it.
        const auto provisionalMarks = [&road] {
            return road
                .scalar(u"SELECT COUNT(*) FROM library_file_operations WHERE collection_id = 'col_exec_e1'"_s)
                .toInt();
        };
        // The baseline: without it, a count of zero after the run could also mean that the
        // collection had never been provisional.
        QCOMPARE(provisionalMarks(), 1);
        const QString url = m_server.baseUrl() + u"/clip.mp4"_s;
        FormatPresetExtended preset = videoPreset(0);
        preset.containerFormat = u"auto"_s;
        road.prepared(u"e1"_s, {url}, preset, u"playlist"_s, u"unknown"_s);
        // Marks the session as organised already, with its collection and folder resolved. The
        // start then saves into that folder, which the last check compares with the download's
        // path.
        road.sql(u"UPDATE playlist_execution_sessions SET create_folder = 1, resolved_collection_id = ?,"
                 " resolved_collection_path = ?, destination_path = ?, organization_state = 'ready'"_s,
                 {made.id, folder, library.root.path()});

        waitTask(road.runner->runPlaylistExecution(u"e1"_s));
        QVERIFY2(!road.item(u"download_id"_s, u"e1"_s, u"v0"_s).isEmpty(),
                 qPrintable(road.item(u"error_message"_s, u"e1"_s, u"v0"_s)));
        // Read before the download is awaited, so the collection must be kept by the time the run
        // returns and not only once the file is finished.
        QCOMPARE(provisionalMarks(), 0);
        const QList<LibraryCollection> kept = waitTask(collections->getCollections()).dataOrThrow();
        QVERIFY(std::any_of(kept.cbegin(), kept.cend(),
                            [](const LibraryCollection& c) { return c.id == u"col_exec_e1"_s; }));
        DownloadEntity done;
        road.waitUntilFinished(url, done);
        QVERIFY2(done.status == DownloadStatus::completed, qPrintable(done.errorMessage.value_or(QString())));
        // Both paths are normalised, so a trailing or doubled separator does not count as a
        // difference.
        QCOMPARE(QDir::cleanPath(done.savePath), QDir::cleanPath(folder));
    }
};

KORVEL_TEST_CLASS(ExecutionItemMaterializerTest);

#include "tst_execution_item_materializer.moc"
