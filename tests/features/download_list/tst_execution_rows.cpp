/*
 * Pins the English texts, icons and offers that ExecutionRows derives from a playlist session, its
 * optional summary and its downloads. The table tests turn compact integer lists into sessions and
 * summaries through session() and summaryOf(), then compare the result with literal values.
 * EnglishTranslations is created before the first test and released after the last, because the
 * literal strings depend on it. The remaining tests build list items by hand to check counts,
 * media labels, retry, folder and sign-in.
 */
#include "support/english_translations.h"
#include "features/download_list/domain/execution_row.h"
#include "list_fixtures.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using State = PlaylistExecutionState;

namespace {

// The stored form that controlFailure() decodes; its two numbers reappear in the text "3
// succeeded, 2 failed".
const QString kPartialFailure =
    QStringLiteral(R"({"localizationKey":"batchOps.partialFailure","succeeded":3,"failed":2})");

// An empty total stands for an unknown size. The texts then use the summary's item count, or leave
// out the "of" part.
PlaylistExecutionSession session(State state, std::optional<qint64> total = std::nullopt) {
    PlaylistExecutionSession s;
    s.id = QStringLiteral("e1");
    s.title = QStringLiteral("Mixtape");
    s.state = state;
    s.sourceUrl = QStringLiteral("https://www.youtube.com/playlist?list=PL1");
    s.sourcePlatform = QStringLiteral("youtube");
    s.resolvedTotal = total;
    return s;
}

// {item, active, waiting for live, checking live, recovering, missed}; empty for none.
std::optional<PlaylistExecutionHistorySummary> summaryOf(const QList<int>& live,
                                                         const ExecutionRows::ExecutionCounts& c) {
    if (live.isEmpty())
        return std::nullopt;
    // A list that isn't empty must hold all six values, since they are read by position.
    PlaylistExecutionHistorySummary s;
    s.itemCount = live[0];
    s.activeCount = live[1];
    s.waitingLiveCount = live[2];
    s.checkingLiveCount = live[3];
    s.recoveringCount = live[4];
    s.missedCount = live[5];
    // The finished counts come from the same c that statusText() receives, so summary and counts
    // can't disagree within a row.
    s.completedCount = c.completed;
    s.failedCount = c.failed;
    s.cancelledCount = c.cancelled;
    return s;
}

} // namespace

class ExecutionRowsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EnglishTranslations> m_english;

private Q_SLOTS:
    // Must run before any text is built, as the expected strings are the English ones.
    void initTestCase() { m_english = std::make_unique<EnglishTranslations>(); }
    void cleanupTestCase() { m_english.reset(); }

    void statusText_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<QString>("errorSummary");
        QTest::addColumn<int>("total");         // -1: unknown
        QTest::addColumn<QList<int>>("counts"); // completed, failed, cancelled
        QTest::addColumn<QList<int>>("live");
        QTest::addColumn<QString>("expected");
        // Streams the values in the order of the columns above, which QTest requires. The state
        // travels as an int and is cast back in statusText(); fromUtf8 keeps the ellipsis and
        // bullet characters intact.
        const auto row = [](const char* name, State state, int total, QList<int> counts, QList<int> live,
                            const char* expected, bool paused = false, QString errorSummary = {}) {
            QTest::newRow(name) << int(state) << paused << errorSummary << total << counts << live
                                << QString::fromUtf8(expected);
        };
        row("control failure before paused", State::active, -1, {0, 0, 0}, {}, "3 succeeded, 2 failed", true,
            kPartialFailure);
        // The same stored failure is ignored once the state is terminal, so the ordinary result
        // shows.
        row("control failure gone once terminal", State::completed, -1, {5, 0, 0}, {}, "Completed 5 videos",
            false, kPartialFailure);
        // An error summary that isn't the partial failure JSON leaves the text of an active
        // session alone.
        row("other error summary", State::active, -1, {0, 0, 0}, {}, "Downloading", false,
            QStringLiteral("organization_preparation_failed"));
        // Pause hides the progress count: one completed video would otherwise read "Downloading 1
        // video", as in the "active" row below.
        row("paused", State::active, -1, {1, 0, 0}, {}, "Paused", true);
        row("paused terminal reads its state", State::failed, -1, {0, 0, 0}, {}, "Failed", true);
        // A known total of 10 is the denominator, even with an item count of 0. Recovery also
        // takes precedence over the one active item.
        row("recovering of total", State::active, 10, {0, 0, 0}, {0, 1, 0, 0, 2, 0},
            "Recovering… 2 of 10 videos");
        // With no total, the summary's item count of 4 takes its place; the next row has neither
        // and drops the numbers.
        row("recovering of item count", State::active, -1, {0, 0, 0}, {4, 1, 0, 0, 1, 0},
            "Recovering… 1 of 4 videos");
        row("recovering alone", State::active, -1, {0, 0, 0}, {0, 0, 0, 0, 2, 0}, "Recovering…");
        row("checking live", State::active, 3, {0, 0, 0}, {3, 0, 0, 1, 0, 0},
            "Checking whether the stream is live… 1 of 3 videos");
        row("waiting for live", State::active, -1, {0, 0, 0}, {2, 0, 2, 0, 0, 0},
            "Waiting for the stream to go live 2 of 2 videos");
        // One active item is enough to suppress the waiting text, although two others still wait.
        // No video is completed, so no number follows.
        row("waiting hidden while one is active", State::active, -1, {0, 0, 0}, {3, 1, 2, 0, 0, 0},
            "Downloading");
        // The missed text needs the outcomes to account for all items: 3 completed + 1 failed + 0
        // cancelled + 1 missed = 5.
        row("missed adds up", State::completedWithErrors, -1, {3, 1, 0}, {5, 0, 0, 0, 0, 1},
            "Missed 1 of 5 videos");
        // Here the same outcomes give 5 of 6 items, so the text falls back to the completed and
        // failed counts.
        row("missed not adding up", State::completedWithErrors, -1, {3, 1, 0}, {6, 0, 0, 0, 0, 1},
            "Completed 3 videos  •  Failed 1");
        row("analyzing", State::enumerating, -1, {0, 0, 0}, {}, "Analyzing…");
        row("preparing with details", State::preparing, 10, {2, 1, 0}, {},
            "Preparing… 2 of 10 videos  •  Failed 1");
        // A known total shows the count even at zero, unlike an active session without a total.
        row("queueing", State::queueing, 4, {0, 0, 0}, {}, "Adding to queue… 0 of 4 videos");
        row("active", State::active, -1, {1, 0, 0}, {}, "Downloading 1 video");
        // With nothing completed, the failures lead and carry the noun; the cancelled count
        // follows without one.
        row("completed, only failures", State::completed, -1, {0, 2, 1}, {},
            "Failed 2 videos  •  Cancelled 1");
        row("completed, only cancels", State::completed, -1, {0, 0, 2}, {}, "Cancelled 2 videos");
        // "of 10" appears because only 7 completed. Below, 8 of 8 reads simply "8 videos", even
        // with a failure beside it.
        row("completed short of total", State::completed, 10, {7, 3, 0}, {},
            "Completed 7 of 10 videos  •  Failed 3");
        row("completed with failures, no total", State::completed, -1, {7, 3, 1}, {},
            "Completed 7 videos  •  Failed 3  •  Cancelled 1");
        row("completed with failures, total reached", State::completed, 8, {8, 1, 0}, {},
            "Completed 8 videos  •  Failed 1");
        row("completed clean", State::completed, 10, {10, 0, 0}, {}, "Completed 10 videos");
        row("completed empty", State::completed, -1, {0, 0, 0}, {}, "Completed");
        // A failed session with completed videos leads with those, and only a session without
        // counts reads "Failed".
        row("failed with completions", State::failed, -1, {4, 2, 0}, {}, "Completed 4 videos  •  Failed 2");
        row("failed bare", State::failed, -1, {0, 0, 0}, {}, "Failed");
        row("needs attention", State::needsAttention, 5, {0, 3, 0}, {}, "Failed 3 of 5 videos");
        row("awaiting choice", State::awaitingChoice, -1, {0, 0, 0}, {}, "Needs your choice");
        // A cancelled session puts its cancelled count first, ahead of completed and failed.
        row("cancelled", State::cancelled, -1, {2, 1, 3}, {},
            "Cancelled 3 videos  •  Completed 2  •  Failed 1");
    }
    void statusText() {
        QFETCH(int, state);
        QFETCH(bool, paused);
        QFETCH(QString, errorSummary);
        QFETCH(int, total);
        QFETCH(QList<int>, counts);
        QFETCH(QList<int>, live);
        QFETCH(QString, expected);
        // -1 in the table becomes an empty optional here, so an unknown total stays distinct from
        // a total of 0.
        PlaylistExecutionSession s =
            session(State(state), total < 0 ? std::nullopt : std::optional<qint64>(total));
        if (paused)
            s.controlIntent = PlaylistExecutionControlIntent::pause;
        if (!errorSummary.isEmpty())
            s.errorSummary = errorSummary;
        const ExecutionRows::ExecutionCounts c{counts[0], counts[1], counts[2]};
        QCOMPARE(ExecutionRows::statusText(s, c, summaryOf(live, c)), expected);
    }

    // An item projection has its own preparing text, and the known total of 3 adds no count to it.
    void itemProjectionWhilePreparing() {
        PlaylistExecutionSession s = session(State::preparing, 3);
        s.historyProjection = QStringLiteral("item");
        QCOMPARE(ExecutionRows::statusText(s, {}, std::nullopt), QStringLiteral("Fetching the page…"));
    }

    void rowCountsAndOffers() {
        // Without a summary the counts come from the known downloads.
        PlaylistExecutionListItem item{session(State::completed), {}, std::nullopt};
        item.downloads = {download(1, DownloadStatus::completed, QStringLiteral("a.mp3")),
                          download(2, DownloadStatus::failed, QStringLiteral("b.m4a"))};
        auto row = ExecutionRows::playlistExecutionRow(item);
        QCOMPARE(row.counts.completed, 1);
        QCOMPARE(row.counts.failed, 1);
        // The failed download counts as media too. Both file names have audio extensions, which
        // makes the label "audio files", while the status text below still speaks of videos.
        QCOMPARE(row.mediaCount, 2);
        QCOMPARE(row.mediaLabel, QStringLiteral("2 audio files"));
        QVERIFY(row.canRetry && row.canPlay && row.canOpenFolder);
        QCOMPARE(row.statusText, QStringLiteral("Completed 1 video  •  Failed 1"));
        QVERIFY(!row.favicon); // a known site shows its own mark
        // A summary wins over the downloads; a mix of files reads as videos.
        item.downloads.append(download(3, DownloadStatus::completed, QStringLiteral("c.mp4")));
        // The counts now come from the summary alone: canRetry turns false although download 2 is
        // still failed in the list.
        PlaylistExecutionHistorySummary summary;
        summary.itemCount = 12;
        summary.completedCount = 12;
        item.summary = summary;
        row = ExecutionRows::playlistExecutionRow(item);
        QCOMPARE(row.mediaLabel, QStringLiteral("12 videos"));
        QVERIFY(!row.canRetry);
        // With no downloads to judge by, the label falls back to videos and uses the given count.
        QCOMPARE(ExecutionRows::mediaLabel({}, 3), QStringLiteral("3 videos"));
        // The extension is matched without regard to case, and a count of 1 takes the singular.
        QCOMPARE(
            ExecutionRows::mediaLabel({download(1, DownloadStatus::completed, QStringLiteral("a.PNG"))}, 1),
            QStringLiteral("1 image"));
        // Nothing downloaded and no collection: nothing to show in a folder.
        item.downloads.clear();
        PlaylistExecutionSession blankCollection = session(State::completed);
        // A path of spaces counts as no collection. The summary with 12 completed items is still
        // attached, so completed counts alone don't make a folder available.
        blankCollection.resolvedCollectionPath = QStringLiteral("  ");
        item.session = blankCollection;
        QVERIFY(!ExecutionRows::playlistExecutionRow(item).canOpenFolder);
    }

    // A control failure is present only if the text is JSON with the expected key, at least one
    // failure is counted and the state isn't terminal. Each later row breaks one of these
    // conditions.
    void controlFailureDecoding_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("present");
        QTest::newRow("stored") << kPartialFailure << int(State::active) << true;
        QTest::newRow("terminal") << kPartialFailure << int(State::cancelled) << false;
        QTest::newRow("no failures")
            << QStringLiteral(R"({"localizationKey":"batchOps.partialFailure","succeeded":3,"failed":0})")
            << int(State::active) << false;
        QTest::newRow("other key") << QStringLiteral(R"({"localizationKey":"x","succeeded":3,"failed":2})")
                                   << int(State::active) << false;
        QTest::newRow("not json") << QStringLiteral("network_error") << int(State::active) << false;
    }
    void controlFailureDecoding() {
        QFETCH(QString, stored);
        QFETCH(int, state);
        QFETCH(bool, present);
        PlaylistExecutionSession s = session(State(state));
        s.errorSummary = stored;
        QCOMPARE(s.controlFailure().has_value(), present);
    }

    void itemRow_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<QList<int>>("live"); // item, active, waiting, checking, recovering, missed
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("detailColumn");
        QTest::addColumn<bool>("retry");
        using Icon = ExecutionRows::LiveExecutionIcon;
        // Without a summary the row falls back to the downloading icon and an empty detail.
        QTest::newRow("no summary") << int(State::active) << QList<int>{} << int(Icon::downloading) << ""
                                    << true << false;
        // Recovering wins over the one active item, and its warning takes the place of a start
        // time.
        QTest::newRow("recovering") << int(State::active) << QList<int>{1, 1, 0, 0, 1, 0}
                                    << int(Icon::recovering) << "The beginning may be incomplete." << true
                                    << false;
        QTest::newRow("checking") << int(State::active) << QList<int>{1, 0, 0, 1, 0, 0}
                                  << int(Icon::checkingLive) << "" << true << false;
        // One item is missed and one still waits: the missed icon wins, but the detail keeps the
        // start time of the waiting one. A missed item also makes the row retryable.
        QTest::newRow("missed before waiting") << int(State::completed) << QList<int>{2, 0, 1, 0, 0, 1}
                                               << int(Icon::missed) << "at 9:00" << true << true;
        QTest::newRow("scheduled") << int(State::active) << QList<int>{1, 0, 1, 0, 0, 0}
                                   << int(Icon::waitingForLive) << "at 9:00" << true << false;
        // Awaiting a choice swaps the detail column for the options, which is why itemRow()
        // expects choosesOptions to be the inverse of detailColumn.
        QTest::newRow("awaiting choice") << int(State::awaitingChoice) << QList<int>{1, 0, 0, 0, 0, 0}
                                         << int(Icon::downloading) << "" << false << true;
    }
    void itemRow() {
        QFETCH(int, state);
        QFETCH(QList<int>, live);
        QFETCH(int, icon);
        QFETCH(QString, detail);
        QFETCH(bool, detailColumn);
        QFETCH(bool, retry);
        PlaylistExecutionSession itemSession = session(State(state));
        itemSession.historyProjection = QStringLiteral("item");
        std::optional<PlaylistExecutionHistorySummary> summary = summaryOf(live, {});
        // Each summary gets a start time, so the empty details in the table prove that it shows
        // only where an item is waiting.
        if (summary)
            summary->nextStartAt = Instant(std::chrono::seconds(1'800'000'000));
        const PlaylistExecutionListItem item{itemSession, {}, summary};
        // The fixed formatter keeps the expected detail independent of time zone and locale.
        const auto row = ExecutionRows::sourceExecutionItemRow(
            item, true, [](const QDateTime&) { return QStringLiteral("at 9:00"); });
        QCOMPARE(int(row.statusIcon), icon);
        QCOMPARE(row.detail, detail);
        QCOMPARE(row.detailTooltip, detail);
        QVERIFY(!row.detailIsError);
        QCOMPARE(row.showsDetailColumn, detailColumn);
        QCOMPARE(row.choosesOptions, !detailColumn);
        QCOMPARE(row.canRetry, retry);
    }

    void itemRowFailureOffersSignInOnlyWithARetry() {
        PlaylistExecutionSession failed = session(State::failed);
        failed.historyProjection = QStringLiteral("item");
        // Storing the error through toStoredMessage() makes the row decode it again: the title
        // becomes the detail and the hint the tooltip.
        failed.errorSummary = DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::loginRequired, {});
        PlaylistExecutionListItem item{failed, {}, std::nullopt};
        const auto format = [](const QDateTime&) { return QString(); };
        auto row = ExecutionRows::sourceExecutionItemRow(item, true, format);
        QVERIFY(row.detailIsError);
        QCOMPARE(row.detail,
                 AppLocalizations::tr(DownloadErrorCodeX::titleKey(DownloadErrorCode::loginRequired)));
        QCOMPARE(row.detailTooltip,
                 AppLocalizations::tr(DownloadErrorCodeX::hintKey(DownloadErrorCode::loginRequired)));
        QVERIFY(row.offersSignIn);
        QVERIFY(row.canRetry);
        // The same item with false as second argument loses the sign-in offer, though its error
        // still asks for a login.
        QVERIFY(!ExecutionRows::sourceExecutionItemRow(item, false, format).offersSignIn);
        // A stored partial failure of the last pause reads as such.
        failed.state = State::active;
        // Both the state and the message must change, since a partial failure is ignored while the
        // session is failed.
        failed.errorSummary = kPartialFailure;
        item.session = failed;
        row = ExecutionRows::sourceExecutionItemRow(item, true, format);
        QCOMPARE(row.statusLabel, QStringLiteral("3 succeeded, 2 failed"));
    }
};

KORVEL_TEST_CLASS(ExecutionRowsTest);
#include "tst_execution_rows.moc"
