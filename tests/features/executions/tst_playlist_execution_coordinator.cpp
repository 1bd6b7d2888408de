/*
 * Drives the playlist execution coordinator one step at a time over the fixture's store and checks
 * what each step leaves in the session, the items and the downloads side. A test accepts an
 * execution into the repository, scripts the answers of the downloads side, runs a step to its
 * end, then reads the stored columns back. The gate, the repository and the scripted downloads
 * side are shared with the coordinator, so a test can change them between steps or from inside a
 * call that the step is still awaiting. Listings fail by design, so tests that prepare items pick
 * ids or store an item themselves.
 */
#include "playlist_store/execution_tables_fixture.h"
#include "core/errors/app_exception.h"
#include "core/services/work_admission/process_work_admission_gate.h"
#include "features/executions/data/playlist_execution_coordinator.h"
#include "features/playlists/data/playlist_execution_enumerator.h"
#include "features/playlists/data/youtube_playlist_providers.h"
#include "support/test_registry.h"

#include <QRegularExpression>

using namespace korvel;
using namespace korvel::test;

using State = PlaylistExecutionState;
using ItemState = PlaylistExecutionItemState;
using MaterializationOutcome = PlaylistMaterializationOutcome;
using Step = SourcePreparationStepOutcome;

// Test data columns hold values by metatype, and the step outcome is a column in two of the tables
// below.
Q_DECLARE_METATYPE(SourcePreparationStepOutcome)

namespace {

// A listing whose every whole playlist fails to fetch with the given text.
struct FailingListings final : PlaylistExecutionListings {
    explicit FailingListings(QString text) : m_text(std::move(text)) {}
    QCoro::Task<std::shared_ptr<const PlaylistExecutionEnumerator>> enumerator() override
    {
        // The text is copied into the callback, so the enumerator does not depend on this object
        // staying alive.
        co_return std::make_shared<const PlaylistExecutionEnumerator>(
            [text = m_text](QString, int, int) -> QCoro::Task<Result<PlaylistListing>> {
                // The error comes back as a failed result and is not thrown, so the test covers
                // the coordinator's handling of an ordinary fetch failure.
                co_return Result<PlaylistListing>::failure(PlainException(text));
            });
    }

private:
    QString m_text;
};

// The downloads side as a coordinator test drives it: every call is
// recorded, answers are scripted.
struct DownloadsSide final : PlaylistItemDownloads {
    // There is no default answer: a test must set this before a step reaches an item, because
    // calling an empty std::function throws std::bad_function_call.
    std::function<QCoro::Task<PlaylistMaterializationResult>(PlaylistExecutionSession, PlaylistExecutionItem)> materializeAs;
    // By default a pause is obeyed. An empty optional is a different answer from false, and a test
    // below uses it for a download that does not pause.
    std::function<std::optional<bool>(qint64)> pauseAnswer = [](qint64) { return true; };
    std::function<bool(qint64)> cancelAnswer = [](qint64) { return true; };
    // Runs inside a pause call, after its answer is chosen.
    std::function<QCoro::Task<>()> duringPause;
    bool organized = true;
    // High enough that the tests with one or two items are not stopped by the in-flight limit
    // unless they lower it.
    int limit = 3;
    QList<PlaylistExecutionItem> materialized;
    QList<VideoPreview> previews;
    QList<qint64> cancelled;
    QList<qint64> paused;
    QList<qint64> resumed;

    QCoro::Task<PlaylistMaterializationResult> materialize(PlaylistExecutionSession session,
                                                           PlaylistExecutionItem item, VideoPreview preview) override
    {
        // The call is recorded before the script runs, so it counts even when the script throws,
        // and the copy keeps the item as it was at the moment of the call.
        materialized << item;
        previews << preview;
        // The script's task is kept in a local, so it lives in this coroutine's frame until the
        // await on it has finished.
        auto running = materializeAs(std::move(session), std::move(item));
        co_return co_await std::move(running);
    }
    QCoro::Task<bool> prepareOrganization(PlaylistExecutionSession) override { co_return organized; }
    QCoro::Task<bool> cancel(qint64 id) override
    {
        cancelled << id;
        co_return cancelAnswer(id);
    }
    QCoro::Task<std::optional<bool>> pause(qint64 id) override
    {
        paused << id;
        // The answer is fixed before the hook runs, so whatever the hook changes cannot alter what
        // this pause reports.
        const std::optional<bool> answer = pauseAnswer(id);
        if (duringPause) {
            auto during = duringPause();
            co_await std::move(during);
        }
        co_return answer;
    }
    QCoro::Task<std::optional<bool>> resume(qint64 id) override
    {
        resumed << id;
        co_return true;
    }
    int inFlightLimit() const override { return limit; }
};

// The third value is the id of the download row and the last is the error code, absent here
// because the item was queued.
PlaylistMaterializationResult queuedAs(qint64 id)
{
    return {MaterializationOutcome::queued, {}, id, std::nullopt};
}

} // namespace

class PlaylistExecutionCoordinatorTest : public QObject {
    Q_OBJECT

    ExecutionTablesFixture f;
    std::shared_ptr<ProcessWorkAdmissionGate> m_gate;
    std::shared_ptr<DownloadsSide> m_side;
    std::shared_ptr<PlaylistExecutionCoordinator> m_coordinator;

    // Copies the fixture's repository pointer and the current gate and downloads side, so all
    // three must exist before this is called.
    std::shared_ptr<PlaylistExecutionCoordinator> makeCoordinator()
    {
        PlaylistExecutionCoordinator::Deps deps;
        deps.repository = f.repo;
        deps.workGate = m_gate;
        deps.listings = std::make_shared<FailingListings>(QStringLiteral("Playlist fetch failed: 410"));
        deps.downloads = m_side;
        return std::make_shared<PlaylistExecutionCoordinator>(std::move(deps));
    }
    // Blocks until a single preparation step has finished, so everything it stored can be read on
    // the next line.
    Step step(const QString& id = QStringLiteral("e1")) { return waitTask(m_coordinator->prepareOne(id)); }
    // An explicit execution of the given picked ids, with a downloads row ready for each.
    QList<qint64> picked(const QStringList& ids)
    {
        // Picked ids are stored with the command, so the execution gets its items without the
        // listing that fails here.
        PlaylistExecutionCommand command = f.command();
        command.selectedVideoIds = ids;
        waitTask(f.repo->accept(command));
        QList<qint64> downloads;
        // One row is made for each id as given, before trimming or removal of repeats: \"a\", \" a
        // \" and \"b\" give three rows although only two items result.
        for (qsizetype i = 0; i < ids.size(); ++i)
            downloads << f.download(QStringLiteral("queued"));
        return downloads;
    }
    // The materialiser first lets a pause or a cancel reach the execution, then answers `result`.
    void controlWhileMaterializing(PlaylistExecutionControlIntent intent, PlaylistMaterializationResult result)
    {
        // The lambda holds its own reference to the repository and does not go through the test
        // object.
        const std::shared_ptr<PlaylistExecutionRepository> repository = f.repo;
        m_side->materializeAs = [repository, intent, result](PlaylistExecutionSession,
                                                           PlaylistExecutionItem) -> QCoro::Task<PlaylistMaterializationResult> {
            // The control is written straight to the repository while the coordinator is still
            // awaiting the materialiser, so the coordinator can learn of it only from the store.
            // Any intent other than cancel pauses.
            if (intent == PlaylistExecutionControlIntent::cancel) {
                auto cancelling = repository->cancelExecution(QStringLiteral("e1"));
                co_await std::move(cancelling);
            } else {
                auto pausing = repository->pauseExecution(QStringLiteral("e1"));
                co_await std::move(pausing);
            }
            // The result is released only after the control is stored, which makes the race happen
            // in the same order on every run.
            co_return result;
        };
    }
    void queueEach(const QList<qint64>& downloads)
    {
        // Rows are matched to items by position. value() gives 0 for a position outside the list,
        // where operator[] would assert in a debug build.
        m_side->materializeAs = [downloads](PlaylistExecutionSession, PlaylistExecutionItem item)
            -> QCoro::Task<PlaylistMaterializationResult> { co_return queuedAs(downloads.value(item.position)); };
    }

private Q_SLOTS:
    void init()
    {
        // The fixture opens first because building the coordinator copies its repository pointer.
        f.open();
        m_gate = std::make_shared<ProcessWorkAdmissionGate>();
        m_side = std::make_shared<DownloadsSide>();
        m_coordinator = makeCoordinator();
    }
    void cleanup()
    {
        // The coordinator goes before the gate and the store it was built over.
        m_coordinator.reset();
        m_gate.reset();
        f.close();
    }

    // Covers the normal course: the first step both resolves the picked ids and prepares \"a\",
    // the second prepares \"b\", and the third finds nothing left.
    void pickedVideosArePreparedOneStepEach()
    {
        const QList<qint64> downloads = picked({QStringLiteral("a"), QStringLiteral(" a "), QStringLiteral("b")});
        queueEach(downloads);
        // The owner id is a fixed prefix and a random (version 4) UUID, which is why the third
        // group must begin with 4.
        QVERIFY(QRegularExpression(QStringLiteral("^playlist-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(m_coordinator->runtimeOwnerId())
                    .hasMatch());

        QCOMPARE(step(), Step::moreWork);
        // Three ids were picked, but \" a \" trims to a repeat of \"a\": two items remain and the
        // dropped one is counted as a warning.
        QCOMPARE(f.sessionColumn(QStringLiteral("resolved_total")), QStringLiteral("2"));
        QCOMPARE(f.sessionColumn(QStringLiteral("enumeration_warning_count")), QStringLiteral("1"));
        QCOMPARE(f.sessionColumn(QStringLiteral("state")), QStringLiteral("active"));
        QCOMPARE(f.itemState(QStringLiteral("a")), QStringLiteral("queued"));
        QCOMPARE(f.itemColumn(QStringLiteral("download_id"), QStringLiteral("a")).toInt(), downloads[0]);
        // Once the item is queued its claim is released; the two checks on the recorded call show
        // that the claim was held while the materialiser ran.
        QVERIFY(f.itemColumn(QStringLiteral("runtime_owner_id"), QStringLiteral("a")).isNull());
        // The materialiser saw the item as stored, under this coordinator's claim.
        QCOMPARE(m_side->materialized.first().state, ItemState::extracting);
        QCOMPARE(m_side->materialized.first().runtimeOwnerId, m_coordinator->runtimeOwnerId());

        QCOMPARE(step(), Step::moreWork);
        QCOMPARE(f.itemState(QStringLiteral("b")), QStringLiteral("queued"));
        // With both items queued, this step must not call the materialiser again, hence the count
        // of 2 below.
        QCOMPARE(step(), Step::drained);
        QCOMPARE(m_side->materialized.size(), 2);
        QVERIFY(m_side->cancelled.isEmpty());
    }

    // The outcomes separate two kinds of stop. Blocked is for an execution that may continue once
    // something changes, such as the gate, a pause, organisation or a free slot. Drained is for
    // one with nothing to prepare as it stands: unknown, ended, or waiting for the user's choice.
    void aStepStopsEarlyWhenItMayNotGoOn_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<Step>("outcome");
        QTest::newRow("closed gate") << "gate" << Step::blocked;
        QTest::newRow("unknown execution") << "missing" << Step::drained;
        QTest::newRow("paused") << "pause" << Step::blocked;
        QTest::newRow("awaiting a choice") << "choice" << Step::drained;
        QTest::newRow("ended") << "ended" << Step::drained;
        QTest::newRow("organisation not ready") << "organization" << Step::blocked;
        QTest::newRow("limit reached") << "limit" << Step::blocked;
    }
    void aStepStopsEarlyWhenItMayNotGoOn()
    {
        QFETCH(QString, setup);
        const QList<qint64> downloads = picked({QStringLiteral("a"), QStringLiteral("b")});
        queueEach(downloads);
        // Declared outside the branches so that the lease is held until the test returns; inside
        // the branch it would be given back before the step ran.
        AdmissionLease install;
        if (setup == QLatin1String("gate"))
            install = m_gate->tryAcquireInstall();
        else if (setup == QLatin1String("pause"))
            QVERIFY(waitTask(f.repo->pauseExecution(QStringLiteral("e1"))));
        else if (setup == QLatin1String("choice"))
            f.setSessionState(State::awaitingChoice);
        else if (setup == QLatin1String("ended"))
            f.setSessionState(State::completed);
        else if (setup == QLatin1String("organization"))
            m_side->organized = false;
        else if (setup == QLatin1String("limit")) {
            // A limit of 0 counts as 1, and one download is already in flight.
            m_side->limit = 0;
            // This step does queue \"a\", yet it answers blocked and not moreWork, because that
            // one download already fills the limit of 1.
            QCOMPARE(step(), Step::blocked);
        }
        QTEST(step(setup == QLatin1String("missing") ? QStringLiteral("nope") : QStringLiteral("e1")), "outcome");
        // Each early stop comes before any item reaches the materialiser. In the limit case the
        // one call belongs to the first step, and the second adds none.
        QCOMPARE(m_side->materialized.size(), setup == QLatin1String("limit") ? 1 : 0);
    }

    // The limit in use stays between 1 and 100: -4 and 0 are raised to 1, 12 is kept and 250 is
    // cut to 100. Without the lower bound, a limit of 0 would let no download start.
    void theInFlightLimitIsClamped_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("used");
        QTest::newRow("negative") << -4 << 1;
        QTest::newRow("zero") << 0 << 1;
        QTest::newRow("inside") << 12 << 12;
        QTest::newRow("too many") << 250 << 100;
    }
    void theInFlightLimitIsClamped()
    {
        QFETCH(int, asked);
        QTEST(PlaylistExecutionCoordinator::clampInFlightLimit(asked), "used");
    }

    // A missing dependency is reported when the coordinator is built, not at the first item that
    // would need it.
    void anUnboundDownloadsSideFailsAtConstruction()
    {
        PlaylistExecutionCoordinator::Deps deps;
        deps.repository = f.repo;
        deps.listings = std::make_shared<FailingListings>(QStringLiteral("unused"));
        try {
            PlaylistExecutionCoordinator coordinator(std::move(deps));
            QFAIL("built without its downloads side");
        } catch (const std::invalid_argument& error) {
            // The gate is left out as well, so the text is checked to make sure that the error is
            // about the downloads side.
            QVERIFY2(QString::fromUtf8(error.what()).contains(u"downloads side"), error.what());
        }
    }

    void aFailedListingFailsTheExecution()
    {
        PlaylistExecutionCommand command = f.command();
        // Asking for the entire playlist is what makes the step call the listing; picked ids would
        // not need it.
        command.selectionMode = PlaylistExecutionSelectionMode::entirePlaylist;
        waitTask(f.repo->accept(command));
        // The failed fetch does not escape from the step. It ends the session as failed, so there
        // is no more work and the step answers drained.
        QCOMPARE(step(), Step::drained);
        QCOMPARE(f.sessionColumn(QStringLiteral("state")), QStringLiteral("failed"));
        // Stored in the text form errors take in the logs.
        QCOMPARE(f.sessionColumn(QStringLiteral("error_summary")), QStringLiteral("Exception: Playlist fetch failed: 410"));
    }

    // Each row gives the materialiser's answer, then the item state and error text expected in the
    // store. A code supplied with a failure is kept, so \"geo\" is stored as it is, and a failure
    // without a code gets a general one.
    void eachMaterialisationOutcomeSettlesTheItem_data()
    {
        QTest::addColumn<PlaylistMaterializationResult>("result");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("error");
        QTest::newRow("failed with a code") << PlaylistMaterializationResult{MaterializationOutcome::failed, {}, {}, QStringLiteral("geo")}
                                            << "failed" << "geo";
        QTest::newRow("failed without one") << PlaylistMaterializationResult{MaterializationOutcome::failed, {}, {}, {}} << "failed"
                                            << "download_preparation_failed";
        // A queued answer is accepted only with a download id; without one the item would be
        // queued with no row behind it, so it is stored as failed.
        QTest::newRow("queued without a download") << PlaylistMaterializationResult{MaterializationOutcome::queued, {}, {}, {}}
                                                   << "failed" << "download_row_not_found_after_start";
        QTest::newRow("skipped") << PlaylistMaterializationResult{MaterializationOutcome::skipped, {}, {}, {}} << "skipped" << "";
        QTest::newRow("cancelled") << PlaylistMaterializationResult{MaterializationOutcome::cancelled, {}, {}, {}} << "cancelled" << "";
        // A paused item returns to the state it waits in before it is prepared, so a later step
        // can take it up again. It is not an error, and none is stored.
        QTest::newRow("paused goes back to wait") << PlaylistMaterializationResult{MaterializationOutcome::paused, {}, {}, {}}
                                                  << "skeleton" << "";
    }
    void eachMaterialisationOutcomeSettlesTheItem()
    {
        QFETCH(PlaylistMaterializationResult, result);
        picked({QStringLiteral("a"), QStringLiteral("b")});
        m_side->materializeAs = [result](PlaylistExecutionSession,
                                       PlaylistExecutionItem) -> QCoro::Task<PlaylistMaterializationResult> {
            co_return result;
        };
        // The outcome of the step is not compared here; the rows are about what is stored for the
        // item.
        step();
        QTEST(f.itemState(QStringLiteral("a")), "state");
        QTEST(f.itemColumn(QStringLiteral("error_message"), QStringLiteral("a")).toText(), "error");
        // Owner and attempt are both cleared whatever the outcome, since a claim left behind would
        // mark the item as still being worked on.
        QVERIFY(f.itemColumn(QStringLiteral("runtime_owner_id"), QStringLiteral("a")).isNull());
        QVERIFY(f.itemColumn(QStringLiteral("runtime_attempt_id"), QStringLiteral("a")).isNull());
    }

    // An exception from the materialiser is stored on the item it concerns and goes no further:
    // the step answers moreWork and the next one queues \"b\" as usual.
    void aMaterialiserErrorFailsOnlyItsItem()
    {
        const QList<qint64> downloads = picked({QStringLiteral("a"), QStringLiteral("b")});
        m_side->materializeAs = [downloads](PlaylistExecutionSession,
                                          PlaylistExecutionItem item) -> QCoro::Task<PlaylistMaterializationResult> {
            // The script chooses by video id, so the throw hits \"a\" whatever the number of
            // calls.
            if (item.videoId == QLatin1String("a"))
                throw PlainException(QStringLiteral("extractor broke"));
            co_return queuedAs(downloads[1]);
        };
        QCOMPARE(step(), Step::moreWork);
        QCOMPARE(f.itemState(QStringLiteral("a")), QStringLiteral("failed"));
        QCOMPARE(f.itemColumn(QStringLiteral("error_message"), QStringLiteral("a")).toText(),
                 QStringLiteral("Exception: extractor broke"));
        QCOMPARE(step(), Step::moreWork);
        QCOMPARE(f.itemState(QStringLiteral("b")), QStringLiteral("queued"));
    }

    void anItemAwaitingAChoiceAsksOnceAndWaits()
    {
        picked({QStringLiteral("a"), QStringLiteral("b")});
        m_side->materializeAs = [](PlaylistExecutionSession,
                                 PlaylistExecutionItem) -> QCoro::Task<PlaylistMaterializationResult> {
            co_return PlaylistMaterializationResult{MaterializationOutcome::awaitingChoice, {}, {}, {}};
        };
        // The first step reports the choice and stores it as the session's state. The second reads
        // that state and answers drained, so the question is not raised twice.
        QCOMPARE(step(), Step::awaitingChoice);
        QCOMPARE(f.sessionColumn(QStringLiteral("state")), QStringLiteral("awaitingChoice"));
        QCOMPARE(step(), Step::drained);
    }

    // Listed values win after trimming, so \" Listed \" becomes \"Listed\", while a value that is
    // blank after trimming counts as missing. The title then falls back to the item's own, and the
    // thumbnail to a still address built from the video id. An id that starts with \"url:\" is not
    // a YouTube id, so its thumbnail stays empty.
    void thePreviewIsWhatTheListingAndTheItemStored_data()
    {
        QTest::addColumn<QString>("videoId");
        QTest::addColumn<QString>("metadata");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("thumbnail");
        QTest::newRow("YouTube id without a thumbnail")
            << "abc" << "" << "Stored title" << "https://i.ytimg.com/vi/abc/maxresdefault.jpg";
        QTest::newRow("listed values first")
            << "abc" << "{\"title\": \" Listed \", \"thumbnail\": \" https://t/x.jpg \"}" << "Listed"
            << "https://t/x.jpg";
        QTest::newRow("a blank listed title keeps the item's")
            << "abc" << "{\"title\": \"  \"}" << "Stored title" << "https://i.ytimg.com/vi/abc/maxresdefault.jpg";
        QTest::newRow("no still for a url id") << "url:abc" << "" << "Stored title" << "";
    }
    void thePreviewIsWhatTheListingAndTheItemStored()
    {
        QFETCH(QString, videoId);
        QFETCH(QString, metadata);
        QFETCH(QString, title);
        QFETCH(QString, thumbnail);
        f.accept();
        PlaylistExecutionItemSeed seed{videoId, QStringLiteral("https://www.youtube.com/watch?v=abc"), 0,
                                       QStringLiteral("Stored title"), QStringLiteral("Stored author")};
        // An empty column leaves the metadata unset, which stands for an item without listing
        // data, not for one with an empty JSON text.
        if (!metadata.isEmpty())
            seed.flatMetadataJson = metadata;
        // The item is stored directly so that the test can choose its metadata, which a picked id
        // would not carry.
        QVERIFY(waitTask(f.repo->materializeItems(QStringLiteral("e1"), {seed}, 0)));
        m_side->materializeAs = [](PlaylistExecutionSession,
                                 PlaylistExecutionItem) -> QCoro::Task<PlaylistMaterializationResult> {
            // Skipping settles the item without a download row, so none has to be prepared.
            co_return PlaylistMaterializationResult{MaterializationOutcome::skipped, {}, {}, {}};
        };
        step();
        QCOMPARE(m_side->previews.size(), 1);
        const VideoPreview& preview = m_side->previews.first();
        QVERIFY(preview.platform == VideoPlatform::youtube);
        QVERIFY(preview.urlType == UrlType::video);
        QCOMPARE(preview.itemId, videoId);
        QCOMPARE(preview.title, title);
        QCOMPARE(preview.uploader, QStringLiteral("Stored author"));
        // A missing thumbnail reads as an empty string here, so the same column covers rows with
        // and without one.
        QCOMPARE(preview.thumbnailUrl.value_or(QString()), thumbnail);
        // Listing data does not count as fetched metadata, even when it supplied both title and
        // thumbnail.
        QVERIFY(!preview.hasFetchedMetadata);
        // The item keeps its own display values when the listing has none.
        QCOMPARE(m_side->materialized.first().title, title);
        QCOMPARE(m_side->materialized.first().author, QStringLiteral("Stored author"));
        QCOMPARE(m_side->materialized.first().thumbnail.value_or(QString()), thumbnail);
    }

    // The cancel arrives while the download is being created, so the step has to pass it on to the
    // new row. If the download obeys, item and session both end as cancelled. If it refuses, the
    // item stays queued and the session is active again with a pause intent, so the step answers
    // blocked.
    void aCancelDuringMaterialisationCancelsTheNewDownload_data()
    {
        QTest::addColumn<bool>("downloadObeys");
        QTest::addColumn<QString>("itemState");
        QTest::addColumn<QString>("sessionState");
        QTest::addColumn<QString>("intent");
        QTest::addColumn<Step>("outcome");
        QTest::newRow("the download cancels") << true << "cancelled" << "cancelled" << "cancel" << Step::drained;
        // Reopened and paused, so that the user can act on the running download.
        QTest::newRow("the download refuses") << false << "queued" << "active" << "pause" << Step::blocked;
    }
    void aCancelDuringMaterialisationCancelsTheNewDownload()
    {
        QFETCH(bool, downloadObeys);
        const QList<qint64> downloads = picked({QStringLiteral("a")});
        // Puts the new row in a running state, so that the cancel concerns a download already
        // under way.
        f.sql(QStringLiteral("UPDATE downloads SET status = 'downloading'"));
        controlWhileMaterializing(PlaylistExecutionControlIntent::cancel, queuedAs(downloads[0]));
        m_side->cancelAnswer = [downloadObeys](qint64) { return downloadObeys; };
        QTEST(step(), "outcome");
        // Comparing the whole list shows that the cancel was sent once and to the right download.
        QCOMPARE(m_side->cancelled, downloads);
        QTEST(f.itemState(QStringLiteral("a")), "itemState");
        // The item keeps its link to the download in both rows, so the row can still be found
        // after a cancel.
        QCOMPARE(f.itemColumn(QStringLiteral("download_id"), QStringLiteral("a")).toInt(), downloads[0]);
        QVERIFY(f.itemColumn(QStringLiteral("runtime_owner_id"), QStringLiteral("a")).isNull());
        QTEST(f.sessionColumn(QStringLiteral("state")), "sessionState");
        QTEST(f.sessionColumn(QStringLiteral("control_intent")), "intent");
    }

    // The pause is stored while \"a\" is being prepared. Its download is kept and then paused, so
    // \"a\" still ends as queued, and \"b\" is not started.
    void aPauseDuringMaterialisationPausesTheNewDownload()
    {
        const QList<qint64> downloads = picked({QStringLiteral("a"), QStringLiteral("b")});
        controlWhileMaterializing(PlaylistExecutionControlIntent::pause, queuedAs(downloads[0]));
        QCOMPARE(step(), Step::blocked);
        QCOMPARE(m_side->paused, QList<qint64>{downloads[0]});
        QVERIFY(m_side->resumed.isEmpty());
        QCOMPARE(f.itemState(QStringLiteral("a")), QStringLiteral("queued"));
        QCOMPARE(f.itemState(QStringLiteral("b")), QStringLiteral("skeleton"));
    }

    // The user resumes while the pause call is still running. The coordinator has to look at the
    // intent again after that call; otherwise the session would say run while its download stayed
    // paused.
    void aResumeBeforeThePausePassEndsResumesWhatItPaused()
    {
        const QList<qint64> downloads = picked({QStringLiteral("a")});
        const std::shared_ptr<PlaylistExecutionRepository> repository = f.repo;
        controlWhileMaterializing(PlaylistExecutionControlIntent::pause, PlaylistMaterializationResult::queued({downloads[0]}));
        // Runs inside the pause call, after that call's answer is fixed, so the download reports a
        // successful pause although the intent has already changed back.
        m_side->duringPause = [repository]() -> QCoro::Task<> {
            auto resuming = repository->resumeExecution(QStringLiteral("e1"));
            co_await std::move(resuming);
        };
        step();
        QCOMPARE(m_side->paused, QList<qint64>{downloads[0]});
        // The same download is paused and then resumed, once each, which leaves it in line with
        // the stored intent.
        QCOMPARE(m_side->resumed, QList<qint64>{downloads[0]});
        QCOMPARE(f.sessionColumn(QStringLiteral("control_intent")), QStringLiteral("run"));
    }

    void aPauseTheDownloadRefusesIsRecorded()
    {
        const QList<qint64> downloads = picked({QStringLiteral("a")});
        f.sql(QStringLiteral("UPDATE downloads SET status = 'downloading'"));
        controlWhileMaterializing(PlaylistExecutionControlIntent::pause, queuedAs(downloads[0]));
        // An empty answer counts as a failed pause, as the counts at the end show.
        m_side->pauseAnswer = [](qint64) { return std::optional<bool>(); };
        QCOMPARE(step(), Step::blocked);
        // The failure is stored in the session's error summary in a form that can be read back
        // into counts: one download was asked, so failed is 1 and succeeded is 0. The step itself
        // still answers blocked, as for any paused execution.
        const auto failure = PlaylistExecutionControlFailure::fromStoredSummary(f.sessionColumn(QStringLiteral("error_summary")));
        QVERIFY(failure);
        QCOMPARE(failure->failed, 1);
        QCOMPARE(failure->succeeded, 0);
    }
};

// The moc output is included after the class because a Q_OBJECT class declared in a .cpp file must
// be fully visible to its generated code.
KORVEL_TEST_CLASS(PlaylistExecutionCoordinatorTest);
#include "tst_playlist_execution_coordinator.moc"
