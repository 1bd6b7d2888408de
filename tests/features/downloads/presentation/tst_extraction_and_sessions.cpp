#include "../domain/enum_compare.h"
#include "features/downloads/presentation/extraction_notifier.h"
#include "notifier_fixture.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>
#include <qcorosignal.h>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

} // namespace

// An extraction the test finishes by hand.
class PendingExtraction : public QObject {
    Q_OBJECT
public:
    // Empty until give is called, and emptied again by the coroutine that takes it.
    std::optional<Result<VideoInfo>> answer;
    void give(Result<VideoInfo> result) {
        // Stored before the signal, because the coroutine that the signal wakes dereferences the
        // answer.
        answer = std::move(result);
        Q_EMIT answered();
    }
Q_SIGNALS:
    void answered();
};

namespace {

// The coroutine keeps the raw pointer across its suspension, so the PendingExtraction must outlive
// the task. The request is taken by value and so lives in the coroutine's own frame.
QCoro::Task<Result<VideoInfo>> answerWhenTold(PendingExtraction* pending, ExtractionRequest request) {
    Q_UNUSED(request);
    // An answer given before the extraction began has already emitted its signal; waiting for
    // another would never end.
    if (!pending->answer)
        co_await qCoro(pending, &PendingExtraction::answered);
    Result<VideoInfo> result = *pending->answer;
    // Cleared so that a further extraction waits for its own answer instead of reusing this one.
    pending->answer.reset();
    co_return result;
}

VideoInfo infoTitled(const QString& title) {
    VideoInfo info;
    info.title = title;
    info.uploader = QStringLiteral("someone");
    return info;
}

// Member order matters: the timers are built from the clock, and the notifier comes last because
// its initialiser uses the timers and the clock and its lambda reaches pending through this. Being
// last, it is also destroyed first.
struct ExtractionFixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    PendingExtraction pending;
    ExtractionNotifier notifier{[this](ExtractionRequest r) { return answerWhenTold(&pending, std::move(r)); },
                                nullptr, timers, clock};

    ExtractionRequest request(const QString& url) {
        ExtractionRequest r;
        r.url = url;
        return r;
    }
};

} // namespace

class ExtractionAndSessionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A session holds the single active place until it is cancelled. Calls that name another run
    // return false and leave the counters as they are.
    void sessionCountersActOnlyOnTheActiveSession() {
        NotifierFixture f;
        f.create();
        QVERIFY(f.notifier->startPlaylistSession("run1", 3, "batch_run1", "Batch"));
        QVERIFY(!f.notifier->startPlaylistSession("run2", 1, "batch_run2", "Other"));
        QVERIFY(f.notifier->incrementPlaylistFailed("run1", 9));
        QVERIFY(f.notifier->incrementPlaylistFailed("run1", 9));
        QVERIFY(f.notifier->incrementPlaylistCompleted("run1"));
        QVERIFY(!f.notifier->incrementPlaylistCompleted("run2"));
        QVERIFY(f.notifier->updatePlaylistPhase("run1"));
        // A copy, so the values checked below do not depend on later changes to the state.
        const PlaylistSession session = *f.notifier->state().activePlaylist;
        QCOMPARE(session.failed, 2);
        // Download 9 was reported twice: the counter counts reports and reaches 2, while the set
        // keeps the id once.
        QCOMPARE(session.failureDownloadIds, QSet<qint64>{9});
        QCOMPARE(session.completed, 1);
        QVERIFY(session.phase == PlaylistSessionPhase::queueing);
        // Cancelling frees the place: a late counter for run1 is refused, and run2, turned away
        // above, can now start.
        f.notifier->cancelPlaylistSession("run1");
        QVERIFY(!f.notifier->isPlaylistSessionActive("run1"));
        QVERIFY(!f.notifier->incrementPlaylistSkipped("run1"));
        QVERIFY(f.notifier->startPlaylistSession("run2", 1, "batch_run2", "Other"));
        QCOMPARE(f.tracked.last().first, QStringLiteral("batch_download_started"));
        QCOMPARE(f.tracked.last().second.value("total").toInt(), 1);
    }

    // The source URL identifies a failed row. A repeated failure updates the row that is there, so
    // retries of a dead link do not pile up in the list.
    void extractionFailuresLeaveOneFailedRowPerUrl() {
        NotifierFixture f;
        f.settings.downloadPath = "/downloads";
        f.create();
        const QString url = "https://www.youtube.com/watch?v=abcdefghijk";
        const auto first = waitTask(f.notifier->recordExtractionFailure(url, "ERROR: Video unavailable: gone"));
        QVERIFY(first);
        // The name is the link's host plus ".url". Text without a usable host gets
        // "unsupported-link.url" instead, as checked further down.
        QCOMPARE(first->filename, QStringLiteral("www.youtube.com.url"));
        // No metadata was extracted, so the picture's address is built from the link's v
        // parameter.
        QCOMPARE(first->thumbnail, std::optional<QString>("https://i.ytimg.com/vi/abcdefghijk/hqdefault.jpg"));
        QVERIFY(first->errorMessage->endsWith(QStringLiteral(": Video unavailable: gone")));
        KORVEL_COMPARE_ENUM(first->status, DownloadStatus::failed);
        // Same URL, so the same id comes back and the store still has one row; the title passed
        // this time is written to it.
        const auto again = waitTask(f.notifier->recordExtractionFailure(url, "boom", QStringLiteral("Real title")));
        QCOMPARE(again->id, first->id);
        QCOMPARE(f.store->rows.size(), 1);
        QCOMPARE(f.store->rows[0].title, std::optional<QString>("Real title"));
        // Each failure's facts are kept for the support side, the new row's and the reused one's.
        const QString failed = "extraction failed " + QString::number(first->id) + " ";
        // The first text is classed as videoNotFound, while "boom" matches no known failure and is
        // classed as unknown. The order of the events is compared too.
        QCOMPARE(f.effects->events.filter("extraction failed"),
                 (QStringList{failed + "videoNotFound", failed + toString(DownloadErrorCode::unknown)}));
        const auto odd = waitTask(f.notifier->recordExtractionFailure("not a url at all", ""));
        QCOMPARE(odd->filename, QStringLiteral("unsupported-link.url"));
        // A host with a space in it must still give a row; its filename is left open here.
        const auto host = waitTask(f.notifier->recordExtractionFailure("https://exa mple.com:8080/x", "e"));
        QVERIFY(host);
        // The row is found by its URL, and the uploader lands on rows[0], the one recorded first.
        waitTask(f.notifier->enrichFailedExtractionMetadata(url, std::nullopt, QStringLiteral("uploader"), std::nullopt));
        QCOMPARE(f.store->rows[0].uploader, std::optional<QString>("uploader"));
    }

    // The notifier stays busy from tryBeginRequest through extraction, decision and handoff, and
    // refuses a second URL during that time.
    void oneRequestAtATimeAndTheHandoffGivesUp() {
        ExtractionFixture f;
        QVERIFY(f.notifier.tryBeginRequest("https://a.example/v", std::nullopt, QStringLiteral("Preview")));
        QVERIFY(!f.notifier.tryBeginRequest("https://b.example/v", std::nullopt, std::nullopt));
        auto running = f.notifier.startExtraction(f.request("https://a.example/v"));
        QCOMPARE(f.notifier.state().provisionalTitle, std::optional<QString>("Preview"));
        // Given after startExtraction and before waitTask, which could not finish while the
        // extraction is suspended.
        f.pending.give(Result<VideoInfo>::success(infoTitled("Video A")));
        QVERIFY(waitTask(std::move(running)));
        QVERIFY(f.notifier.state().isAwaitingHandoff);
        QCOMPARE(f.notifier.state().provisionalUploader, std::optional<QString>("someone"));
        QVERIFY(f.notifier.consumePendingResult());
        f.notifier.completeDecision(true, {});
        QVERIFY(f.notifier.state().isBusy());
        // The download row never appears: the handoff ends by itself.
        f.timers->advance(ExtractionNotifier::handoffLimit - 1s);
        // One second short of the limit it is still busy; the next second reaches the limit
        // exactly and ends the handoff.
        QVERIFY(f.notifier.state().isBusy());
        f.timers->advance(1s);
        QVERIFY(!f.notifier.state().isBusy());
        QVERIFY(f.notifier.tryBeginRequest("https://b.example/v", std::nullopt, std::nullopt));
    }

    void handoffEndsWhenItsRowAppears() {
        ExtractionFixture f;
        // The last argument lists the row ids known before the request. Row 1 has the same URL but
        // is in that list, so it cannot pass for the new download.
        QVERIFY(f.notifier.tryBeginRequest("https://a.example/v", std::nullopt, std::nullopt, false, {1}));
        f.notifier.completeDecision(true, {});
        DownloadEntity old = makeRow(1, DownloadStatus::completed, "https://a.example/v");
        f.notifier.completeHandoffIfMaterialized({old});
        QVERIFY(f.notifier.state().isAwaitingHandoff); // baseline rows do not count
        DownloadEntity fresh = makeRow(2, DownloadStatus::queued, "https://cdn.example/file");
        // The row's own address is on another host, so the request can be recognised by the source
        // URL alone.
        fresh.sourceUrl = "https://a.example/v";
        f.notifier.completeHandoffIfMaterialized({old, fresh});
        QVERIFY(!f.notifier.state().isBusy());
    }

    void cancelledExtractionDropsItsLateResult() {
        ExtractionFixture f;
        auto running = f.notifier.startExtraction(f.request("https://a.example/v"));
        f.notifier.cancelExtraction();
        f.pending.give(Result<VideoInfo>::success(infoTitled("late")));
        QVERIFY(!waitTask(std::move(running)));
        QVERIFY(!f.notifier.state().isBusy());
        QVERIFY(!f.notifier.state().pendingVideoInfo);
    }

    // The fourth argument of tryBeginRequest marks the request as background work, which gives way
    // to a manual request for another URL.
    void backgroundExtractionYieldsToADifferentManualOne() {
        ExtractionFixture f;
        QVERIFY(f.notifier.tryBeginRequest("https://a.example/v", std::nullopt, std::nullopt, true));
        auto running = f.notifier.startExtraction(f.request("https://a.example/v"));
        QVERIFY(f.notifier.state().background);
        // The same URL is no reason to yield: nullopt means nothing was stopped. For a different
        // URL the stopped one is returned.
        QCOMPARE(f.notifier.yieldBackgroundExtraction("https://a.example/v"), std::nullopt);
        QCOMPARE(f.notifier.yieldBackgroundExtraction("https://b.example/v"), std::optional<QString>("https://a.example/v"));
        QVERIFY(!f.notifier.state().isBusy());
        // The yielded extraction fails afterwards, and its error must not show up in a state that
        // no longer belongs to it.
        f.pending.give(Result<VideoInfo>::failure(AppException::download(QStringLiteral("nope"))));
        QVERIFY(!waitTask(std::move(running)));
        QVERIFY(!f.notifier.state().error);
    }

    void failureOfAHomeRequestAwaitsItsRecordedRow() {
        ExtractionFixture f;
        auto running = f.notifier.startExtraction(f.request("https://a.example/v"));
        f.pending.give(Result<VideoInfo>::failure(AppException::download(QStringLiteral("Video unavailable"))));
        QVERIFY(!waitTask(std::move(running)));
        QCOMPARE(f.notifier.state().error, std::optional<QString>("Video unavailable"));
        QVERIFY(f.notifier.state().isAwaitingHandoff);
        // Clearing the message does not end the handoff; that takes the recorded row, whose id 5
        // is found in the list passed below.
        f.notifier.clearError();
        QVERIFY(f.notifier.state().isAwaitingHandoff);
        f.notifier.completeRecordedFailure(5, {makeRow(5, DownloadStatus::failed)});
        QVERIFY(!f.notifier.state().isBusy());
    }

    void provisionalTextsFillOnlyWhatIsAsked() {
        ExtractionFixture f;
        QVERIFY(f.notifier.tryBeginRequest("https://a.example/v", std::nullopt, QStringLiteral("Old")));
        // Blank texts count as absent, so they do not overwrite the title "Old".
        f.notifier.updateProvisionalMetadata(QStringLiteral("  "), QStringLiteral(" "), std::nullopt, "https://a.example/v");
        QCOMPARE(f.notifier.state().provisionalTitle, std::optional<QString>("Old"));
        // With the last argument true just the gaps are filled: the title is set and stays "Old",
        // the thumbnail is not and becomes "thumb".
        f.notifier.updateProvisionalMetadata(QStringLiteral("thumb"), QStringLiteral("New"), std::nullopt,
                                             "https://a.example/v", true);
        QCOMPARE(f.notifier.state().provisionalTitle, std::optional<QString>("Old"));
        QCOMPARE(f.notifier.state().provisionalThumbnail, std::optional<QString>("thumb"));
    }
};

// The .moc include that follows holds the meta-object code of this file's Q_OBJECT classes;
// without it they would not link.
KORVEL_TEST_CLASS(ExtractionAndSessionsTest);
#include "tst_extraction_and_sessions.moc"
