/*
 * Runs the real stall watchdog behind a notifier over fakes and follows a stall from the first
 * still look to recovery, dismissal, cancel, completion or restart. Virtual time moves one
 * watchdog tick at a time, while byte counts come in through the progress fake and encode
 * positions through MediaOutputProgress. The tests compare what the watchdog holds now with the
 * diagnostics sent along the way. A tick is 30 seconds here: the first look opens the window, so
 * eleven looks make ten still ticks, or five minutes.
 */
#include "../domain/enum_compare.h"
#include "features/media_output/domain/media_output_progress.h"
#include "features/download_runtime/domain/runtime/download_stall_watchdog.h"
#include "notifier_fixture.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

DownloadEntity transferring(qint64 id) {
    DownloadEntity row = makeRow(id, DownloadStatus::downloading);
    row.totalBytes = 1000;
    row.downloadedBytes = 100;
    // Ends up in the stall report as the quality bucket "1080".
    row.qualityLabel = QStringLiteral("1080p");
    return row;
}

// A notifier over the fakes with the real watchdog attached.
struct StallFixture : NotifierFixture {
    explicit StallFixture(QList<DownloadEntity> rows)
        : NotifierFixture(std::move(rows)) {
        // Both are put in place before create(), and both run on the fixture's clock, so advancing
        // it moves them together.
        stallWatchdog = std::make_shared<DownloadStallWatchdog>(timers, clock);
        mediaOutputProgress = std::make_shared<MediaOutputProgress>(clock);
        create();
    }

    void ticks(int count) {
        // Steps tick by tick instead of in one jump, so the watchdog gets a separate look at the
        // rows for each tick.
        for (int i = 0; i < count; ++i)
            advance(DownloadStallWatchdog::tick);
    }
    std::optional<DownloadStall> stallOf(qint64 id) const {
        const auto& stalls = stallWatchdog->stalls();
        const auto found = stalls.find(id);
        // Returns a copy, so a result stays valid after the watchdog drops the stall.
        return found == stalls.end() ? std::nullopt : std::optional(found->second);
    }
    // Stall reports go out as diagnostics, not as usage events.
    QList<QVariantMap> events(const QString& name) const {
        QList<QVariantMap> found;
        for (const auto& [event, properties] : diagnostics) {
            if (event == name)
                found << properties;
        }
        return found;
    }
};

} // namespace

class DownloadStallsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The look that starts the window, then ten without progress.
    void standstillIsPublishedAfterFiveMinutesAndProgressClearsIt() {
        StallFixture f({transferring(1), transferring(2)});
        f.progress->reportLive(2, 100, 1000, 10);
        // Ten looks leave row 1 with nine still ticks, 4.5 minutes, which is one short of a stall.
        // Row 2 is the control: its count rises from 110 to 119, one step after each look.
        for (int look = 0; look < 10; ++look) {
            f.advance(DownloadStallWatchdog::tick);
            f.progress->reportLive(2, 110 + look, 1000, 10);
        }
        QVERIFY(!f.stallOf(1));
        f.ticks(1);
        QCOMPARE(f.stallOf(1)->minutes(), qint64(5));
        QVERIFY(!f.stallOf(2));
        const QList<QVariantMap> stalled = f.events(QStringLiteral("download_stalled"));
        QCOMPARE(stalled.size(), 1);
        QVERIFY(std::none_of(f.tracked.cbegin(), f.tracked.cend(), [](const auto& event) {
            return event.first == QLatin1String("download_stalled");
        }));
        // The key is the row id, a colon and the raw count of its creation time.
        QCOMPARE(stalled[0].value(QStringLiteral("download_key")).toString(),
                 QStringLiteral("1:%1").arg(f.store->rows[0].createdAt.time_since_epoch().count()));
        QCOMPARE(stalled[0].value(QStringLiteral("phase")).toString(), QStringLiteral("download"));
        QCOMPARE(stalled[0].value(QStringLiteral("stalled_ms")).toLongLong(), 300000);
        QCOMPARE(stalled[0].value(QStringLiteral("quality_bucket")).toString(), QStringLiteral("1080"));

        f.ticks(1);
        // Ticks go on counting after the stall is published: 11 times 30 s gives the 330000 ms
        // that the recovery reports below.
        QCOMPARE(f.stallOf(1)->ticks, 11);
        // A live byte count clears the line at once, not at the next tick.
        f.progress->reportLive(1, 150, 1000, 20);
        QVERIFY(f.stallWatchdog->stalls().empty());
        const QList<QVariantMap> recovered = f.events(QStringLiteral("download_recovered"));
        QCOMPARE(recovered.size(), 1);
        QCOMPARE(recovered[0].value(QStringLiteral("stalled_ms")).toLongLong(), 330000);
        QVERIFY(!recovered[0].contains(QStringLiteral("quality_bucket")));
    }

    void keepWaitingHidesTheStallUntilANewOne() {
        StallFixture f({transferring(1)});
        f.ticks(11);
        QVERIFY(f.stallOf(1));
        // Dismissing drops the stall from view at once, and five more still ticks do not bring it
        // back.
        f.stallWatchdog->keepWaiting(1);
        QVERIFY(f.stallWatchdog->stalls().empty());
        f.ticks(5);
        QVERIFY(f.stallWatchdog->stalls().empty());
        // It moves, then stands still for five minutes again.
        f.progress->reportLive(1, 200, 1000, 20);
        // The window starts afresh after the progress, so ten looks are again nine still ticks,
        // and the eleventh makes the stall.
        f.ticks(10);
        QVERIFY(f.stallWatchdog->stalls().empty());
        f.ticks(1);
        QCOMPARE(f.stallOf(1)->ticks, 10);
        // The second stall is shown again, but the download is reported as stalled just once.
        QCOMPARE(f.events(QStringLiteral("download_stalled")).size(), 1);
    }

    void cancelForgetsAndCompletionCarriesTheLongestStall() {
        StallFixture f({transferring(1), transferring(2)});
        f.ticks(11);
        QVERIFY(f.stallOf(1) && f.stallOf(2));
        // A cancel is no recovery: the row leaves the watchdog without a recovered event.
        f.store->setStatus(1, DownloadStatus::cancelled);
        QVERIFY(!f.stallOf(1));
        QVERIFY(!f.stallWatchdog->trackedIds().contains(1));
        QVERIFY(f.events(QStringLiteral("download_recovered")).isEmpty());

        f.store->setStatus(2, DownloadStatus::completed);
        // Ten still ticks are 300000 ms. The fallback of -1 turns a missing value into a plain
        // mismatch.
        QCOMPARE(f.effects->lastCompletion->maxStallMs.value_or(-1), qint64(300000));
        QVERIFY(f.stallWatchdog->trackedIds().empty());
    }

    void encodeStandstillFollowsTheOutputReports() {
        StallFixture f({makeRow(2, DownloadStatus::merging)});
        // This row is merging, so its movement is judged by the output reports and not by a byte
        // count.
        f.mediaOutputProgress->report(2, 10s, std::nullopt, 0.4);
        f.ticks(11);
        KORVEL_COMPARE_ENUM(f.stallOf(2)->phase, StallPhase::encode);
        // The report alone ends the stall; no tick passes in between.
        f.mediaOutputProgress->report(2, 20s, std::nullopt, 0.5);
        QVERIFY(!f.stallOf(2));
    }

    void restartEndsTheWindowAndResumesAsAutomatic() {
        StallFixture f({transferring(1)});
        f.ticks(11);
        QVERIFY(f.stallOf(1));
        // Drops the events up to here, so the list below holds what the restart caused and nothing
        // else.
        f.effects->events.clear();
        auto restart = f.notifier->restartStalledDownload(1);
        // Checked before settle(): the stall has to go when the restart is asked for, not when the
        // new run starts.
        QVERIFY(!f.stallOf(1));
        f.settle();
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::downloading);
        QCOMPARE(f.effects->events, QStringList{QStringLiteral("started 1 by auto")});
        // The job stays reported: the restarted run does not report it again.
        f.ticks(11);
        QCOMPARE(f.events(QStringLiteral("download_stalled")).size(), 1);
    }
};

KORVEL_TEST_CLASS(DownloadStallsTest);
#include "tst_download_stalls.moc"
