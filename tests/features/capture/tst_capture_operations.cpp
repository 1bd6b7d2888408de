/*
 * Covers the rules between a capture request and the result shown in the popup: the preset a
 * request carries, the tracker that folds download list changes into results, the queue, the
 * admission and the playlist rule. The tracker tests share one sequence: begin an operation,
 * register its downloads, seal it, then hand over the previous and current lists. Helpers build
 * the rows and shorten each result to a line of text, so whole outcomes compare as string lists.
 * Time and answers are driven by hand, so no test waits for a real limit to pass.
 */
#include "core/l10n/app_localizations.h"
#include "features/capture/domain/capture_admission.h"
#include "features/capture/domain/capture_download_request.h"
#include "features/capture/domain/capture_operation_tracker.h"
#include "features/capture/domain/capture_request_queue.h"
#include "features/capture/domain/capture_url_rules.h"
#include "features/download_model/domain/entities/download_error_code.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// The file name comes from the id, so the saved path can be foretold: id 5 gives
// /media/saved/clip5.mp4.
DownloadEntity captureRow(qint64 id, DownloadStatus status, std::optional<QString> error = std::nullopt)
{
    DownloadEntity row;
    row.id = id;
    row.status = status;
    row.savePath = QStringLiteral("/media/saved");
    row.filename = QStringLiteral("clip%1.mp4").arg(id);
    row.errorMessage = std::move(error);
    return row;
}

// These two texts are passed to the tracker and return unchanged as result messages, for a
// cancelled operation and for one whose start failed.
const QString captureCancelled = QStringLiteral("Cancelled");
const QString captureGeneric = QStringLiteral("Could not start");

// The retried set holds ids of failed downloads that will run again; such a failure does not yet
// end its operation.
std::vector<PopupActionResult> captureUpdate(CaptureOperationTracker& tracker, const QList<DownloadEntity>& previous,
                                             const QList<DownloadEntity>& current, QSet<qint64> retried = {})
{
    return tracker.update(previous, current, captureCancelled, captureGeneric, retried);
}

// The kind of each result, its message's count prefix and error code, one text per result.
QStringList captureSummary(const std::vector<PopupActionResult>& results)
{
    // Indexed by the integer value of the kind, so the order here must match the enumerators, and
    // a new kind needs an entry.
    static const QStringList kinds{QStringLiteral("started"), QStringLiteral("completed"), QStringLiteral("failed"),
                                   QStringLiteral("authRequired")};
    QStringList lines;
    for (const PopupActionResult& result : results) {
        QString line = kinds[int(result.kind)] + QLatin1Char(' ') + result.operationId.value_or(QStringLiteral("-"));
        if (result.kind == PopupActionResult::Kind::completed)
            line += QLatin1Char(' ') + result.savedPath;
        // Only the text before the first colon is kept, so a message beginning "1/3:" becomes
        // "1/3", while one without a colon, such as "Cancelled", stays whole. A missing error code
        // prints as "-".
        if (result.kind == PopupActionResult::Kind::failed)
            line += QLatin1Char(' ') + result.message.section(QLatin1Char(':'), 0, 0) + QLatin1Char(' ')
                + result.errorCode.value_or(QStringLiteral("-"));
        lines.append(line);
    }
    return lines;
}

} // namespace

class TstCaptureOperations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aRequestKeepsTheSnapshotItCarries()
    {
        const auto first = std::make_shared<const FormatPresetExtended>();
        const auto second = std::make_shared<const FormatPresetExtended>();
        CaptureDownloadRequest request;
        const CaptureDownloadRequest taken = request.withPresetSnapshot({first, true});
        QCOMPARE(taken.presetSnapshot, std::optional<CapturePresetSnapshot>(CapturePresetSnapshot{first, true}));
        // The first snapshot wins: a request that already has one ignores the next. The flags
        // differ as well as the presets, so a replaced snapshot could not pass as equal.
        QCOMPARE(taken.withPresetSnapshot({second, false}).presetSnapshot, taken.presetSnapshot);
    }

    // One operation of downloads 1 to 3 (begun under "op"), seen in one list
    // change from nothing; the column lists the statuses, 0 for a row gone.
    void anEndedOperationGivesOneResult_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QSet<qint64>>("retried");
        QTest::addColumn<QStringList>("expected");
        const int completed = int(DownloadStatus::completed);
        const int failed = int(DownloadStatus::failed);
        const int cancelled = int(DownloadStatus::cancelled);
        QTest::newRow("one completed") << QList<int>{completed} << QSet<qint64>{}
                                       << QStringList{QStringLiteral("completed op /media/saved/clip1.mp4")};
        // One failure makes the whole operation fail, even with two completed. The count is failed
        // over total, and the code is "unknown" because the row has no error message.
        QTest::newRow("one of three failed")
            << QList<int>{completed, failed, completed} << QSet<qint64>{}
            << QStringList{QStringLiteral("failed op 1/3 unknown")};
        // Ids are positions plus one, so id 2 is the failed second row. While it is being retried
        // the operation has no result.
        QTest::newRow("a failure still retried keeps it open")
            << QList<int>{completed, failed} << QSet<qint64>{2} << QStringList{};
        QTest::newRow("still downloading") << QList<int>{int(DownloadStatus::downloading)} << QSet<qint64>{} << QStringList{};
        // Cancelling is reported with the failed kind, but with its own text and no error code.
        QTest::newRow("cancelled") << QList<int>{cancelled} << QSet<qint64>{}
                                   << QStringList{QStringLiteral("failed op Cancelled -")};
    }
    void anEndedOperationGivesOneResult()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QSet<qint64>, retried);
        QFETCH(QStringList, expected);
        CaptureOperationTracker tracker;
        tracker.begin(QStringLiteral("op"), QStringLiteral("https://example.com/v"));
        QList<DownloadEntity> rows;
        for (int i = 0; i < statuses.size(); ++i) {
            tracker.registerDownload(i + 1, QStringLiteral("op"), QStringLiteral("https://example.com/v"));
            rows.append(captureRow(i + 1, DownloadStatus(statuses[i])));
        }
        // Sealing says that no more downloads will join. Until then even an operation whose
        // downloads have all finished gives no result.
        tracker.seal(QStringLiteral("op"));
        QCOMPARE(captureSummary(captureUpdate(tracker, {}, rows, retried)), expected);
        // Reported once: the next change says nothing of it.
        if (!expected.isEmpty())
            QVERIFY(captureUpdate(tracker, rows, rows, retried).empty());
    }

    void goneDownloadsAndSignInsAreToldApart()
    {
        CaptureOperationTracker tracker;
        // A download removed before it completed counts as cancelled.
        tracker.registerDownload(1, QStringLiteral("gone"), QStringLiteral("u1"));
        // The row has to be seen once before it disappears. Only then does its absence mean
        // removal; an id that never appeared is still waited for, as download 5 shows below.
        QVERIFY(captureUpdate(tracker, {}, {captureRow(1, DownloadStatus::downloading)}).empty());
        QCOMPARE(captureSummary(captureUpdate(tracker, {captureRow(1, DownloadStatus::downloading)}, {})),
                 QStringList{QStringLiteral("failed gone Cancelled -")});
        // A download not seen yet is waited for.
        tracker.registerDownload(5, std::nullopt, QStringLiteral("u5"));
        QVERIFY(captureUpdate(tracker, {}, {}).empty());
        // One download failing for a sign-in asks for it; one of two fails plainly.
        const QString login = DownloadErrorCodeX::toStoredMessage(DownloadErrorCode::loginRequired, QStringLiteral("Sign in to confirm"));
        // Registered without begin or seal, so this operation ends with its single download,
        // unlike the pair below, which is begun and sealed by hand.
        tracker.registerDownload(2, QStringLiteral("single"), QStringLiteral("u2"));
        tracker.begin(QStringLiteral("pair"), QStringLiteral("u3"));
        tracker.registerDownload(3, QStringLiteral("pair"), QStringLiteral("u3"));
        tracker.registerDownload(4, QStringLiteral("pair"), QStringLiteral("u3"));
        tracker.seal(QStringLiteral("pair"));
        const QList<DownloadEntity> rows{captureRow(2, DownloadStatus::failed, login), captureRow(3, DownloadStatus::failed, login),
                                         captureRow(4, DownloadStatus::completed), captureRow(5, DownloadStatus::completed)};
        const std::vector<PopupActionResult> results = captureUpdate(tracker, {}, rows);
        // The expected order is that of registration (5, then single, then pair), not that of the
        // rows, where 5 comes last. The check on the front result relies on it.
        QCOMPARE(captureSummary(results),
                 (QStringList{QStringLiteral("completed - /media/saved/clip5.mp4"), QStringLiteral("authRequired single"),
                              QStringLiteral("failed pair 1/2 loginRequired")}));
        QCOMPARE(results.front().sourceUrl, std::optional<QString>(QStringLiteral("u5")));
        // Operations that have been reported are dropped from the tracker.
        QVERIFY(tracker.isEmpty());
    }

    void startsAndSilenceShapeTheResult()
    {
        CaptureOperationTracker tracker;
        tracker.begin(QStringLiteral("failed start"), QStringLiteral("u1"));
        // No download exists here, so the recorded start failure is all that gives this operation
        // a result, with the generic text and the code "unknown".
        tracker.startFailed(QStringLiteral("failed start"));
        tracker.seal(QStringLiteral("failed start"));
        tracker.begin(QStringLiteral("nothing"), QStringLiteral("u2"));
        // Sealed with neither a download nor a failed start, it ends without a result.
        tracker.seal(QStringLiteral("nothing"));
        tracker.begin(QStringLiteral("silent"), QStringLiteral("u3"));
        tracker.registerDownload(7, QStringLiteral("silent"), QStringLiteral("u3"), true);
        // Registering id 7 again with the flag off must not undo the silence set by the first
        // call, so its completion is not reported.
        tracker.registerDownload(7, QStringLiteral("silent"), QStringLiteral("u3"), false);
        tracker.seal(QStringLiteral("silent"));
        tracker.begin(QStringLiteral("open"), QStringLiteral("u4"));
        tracker.registerDownload(8, QStringLiteral("open"), QStringLiteral("u4"));
        const std::vector<PopupActionResult> results =
            captureUpdate(tracker, {}, {captureRow(7, DownloadStatus::completed), captureRow(8, DownloadStatus::completed)});
        QCOMPARE(captureSummary(results), QStringList{QStringLiteral("failed failed start Could not start unknown")});
        // An unsealed operation never ends.
        QVERIFY(!tracker.isEmpty());
    }

    void theQueueRunsOneRequestAtATime()
    {
        CaptureRequestQueue queue;
        QStringList order;
        // Used here just for its signal: complete() emits answered, which lets the first request
        // go on at a moment the test chooses.
        auto gate = std::make_shared<CaptureAdmission>();
        // The captures of a coroutine lambda live in the closure and not in the coroutine frame.
        // As named locals, both closures outlive the suspended runs.
        const auto first = [&]() -> QCoro::Task<int> {
            order.append(QStringLiteral("first starts"));
            co_await qCoro(gate.get(), &CaptureAdmission::answered);
            order.append(QStringLiteral("first fails"));
            throw std::runtime_error("no");
        };
        const auto second = [&]() -> QCoro::Task<int> {
            order.append(QStringLiteral("second starts"));
            co_return 2;
        };
        auto one = queue.run<int>(first);
        auto two = queue.run<int>(second);
        // The first request is held at the gate. The second was queued and must not have run any
        // of its body yet.
        QCOMPARE(order, QStringList{QStringLiteral("first starts")});
        gate->complete(true);
        // The exception goes to the caller of the first request alone. The second still gets its
        // turn and returns 2, so a failure does not block the queue.
        QVERIFY(failureOf(std::move(one)));
        QCOMPARE(waitTask(std::move(two)), 2);
        QCOMPARE(order, (QStringList{QStringLiteral("first starts"), QStringLiteral("first fails"),
                                     QStringLiteral("second starts")}));
        QVERIFY(queue.idle());
    }

    void anAdmissionAnswersOnce_data()
    {
        // In the first row the answer is true but the callback never accepted, so the result stays
        // false: an answer counts only after acceptance.
        QTest::addColumn<bool>("accepts");
        QTest::addColumn<int>("completion");
        QTest::addColumn<bool>("expected");
        // completion: -1 none (the limit runs out), 0 false, 1 true.
        QTest::newRow("returns without accepting") << false << 1 << false;
        QTest::newRow("accepted and started") << true << 1 << true;
        QTest::newRow("accepted and refused") << true << 0 << false;
        QTest::newRow("accepted, nobody answers") << true << -1 << false;
    }
    void anAdmissionAnswersOnce()
    {
        QFETCH(bool, accepts);
        QFETCH(int, completion);
        QFETCH(bool, expected);
        const auto clock = std::make_shared<ManualClock>();
        // These timers move only through advance(), so the limit can run out without real waiting.
        const auto timers = std::make_shared<ManualTimerSource>(clock);
        CaptureAdmission admission;
        // The callback never suspends; it either calls accept or simply returns. Whether the
        // admission goes on to wait for an answer depends on that call.
        auto running = admission.run(
            [accepts](std::function<void()> accept) -> QCoro::Task<> {
                if (accepts)
                    accept();
                co_return;
            },
            timers);
        if (completion >= 0)
            admission.complete(completion == 1);
        else
            timers->advance(std::chrono::seconds(600));
        // A second answer, opposite to the expected result, must have no effect. In the accepted
        // and started row, true is followed by false and the result remains true; after the limit
        // has run out, a late true does not revive it.
        admission.complete(!expected);
        QCOMPARE(waitTask(std::move(running)), expected);
    }

    void onlyYouTubePlaylistsOpenThePicker_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("picker");
        // Both conditions hold only here. The next row has the right site but is a single video,
        // and the last is a collection on another site.
        QTest::newRow("youtube playlist") << QStringLiteral("https://www.youtube.com/playlist?list=PL1234567890") << true;
        QTest::newRow("youtube video") << QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ") << false;
        QTest::newRow("other site's playlist") << QStringLiteral("https://vimeo.com/showcase/123456") << false;
    }
    void onlyYouTubePlaylistsOpenThePicker()
    {
        QFETCH(QString, url);
        QFETCH(bool, picker);
        QCOMPARE(opensPlaylistPickerFromCapture(url), picker);
    }
};

KORVEL_TEST_CLASS(TstCaptureOperations);
#include "tst_capture_operations.moc"
