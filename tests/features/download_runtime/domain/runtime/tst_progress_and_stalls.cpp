/*
 * Checks two parts of the download runtime: a registry that holds the progress shown for each
 * download, and a watchdog that notices downloads whose progress stands still. The registry cases
 * feed it live reports and table rows and count how often its listener is called. The watchdog
 * cases change the samples a fixture hands out and then have the watchdog look at them a set
 * number of times, by hand or through a manual timer, so minutes of standstill pass without
 * waiting. Looks stand for 30 s each, and ten unchanged ones in a row make a stall.
 */
#include "features/download_runtime/domain/runtime/download_progress_registry.h"
#include "features/download_runtime/domain/runtime/download_stall_watchdog.h"
#include "support/manual_clock.h"
#include "support/test_registry.h"
#include "../../../downloads/domain/enum_compare.h"

#include <QTest>

using namespace korvel;
using namespace std::chrono_literals;
using korvel::test::ManualClock;
using korvel::test::ManualTimerSource;

namespace {

// Byte counts default to 0, so a test names just the figures it depends on; fields not set here
// keep the entity's defaults.
DownloadEntity row(qint64 id, DownloadStatus status, qint64 downloaded = 0, qint64 total = 0)
{
    DownloadEntity entity;
    entity.id = id;
    entity.status = status;
    entity.downloadedBytes = downloaded;
    entity.totalBytes = total;
    return entity;
}

// The total stays 100 and the speed 0, so for one id, key and phase two samples carry equal
// progress exactly when `bytes` is equal. The same value again means standstill, 10 then 11 means
// progress, and another key stands for another job under the same download id.
StallSample sample(qint64 id, qint64 bytes, StallPhase phase = StallPhase::download, QString key = "k")
{
    return {id, key, phase, DownloadProgressSnapshot{id, bytes, 100, 0}, QStringLiteral("1080")};
}

// Members are initialised in the order declared, so the clock must come before the timer source
// built on it, and both before the watchdog that takes them. The constructor hands out callbacks
// holding `this`, so an instance must stay where it was built: in a copy they would still point at
// the first object.
struct Watched {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    DownloadStallWatchdog watchdog{timers, clock};
    // What the watchdog sees at its next look. Tests assign it between looks; the callback returns
    // a copy, so a later assignment can't touch a look already made.
    std::vector<StallSample> samples;
    QList<StallReport> stalled;
    QList<StallReport> recovered;

    Watched()
    {
        // The recovery callback comes first and the stall callback second. Both take the same
        // argument type, so swapping them would compile and fill the wrong lists.
        watchdog.attach([this](const StallReport& r) { recovered << r; }, [this](const StallReport& r) { stalled << r; },
                        [this] { return samples; });
    }
    // Runs the tick by hand and leaves the clock where it is. The first look at a new job just
    // sets the baseline, so `looks(1 + 10)` gives ten standstill ticks, and `looks(11)` is the
    // same thing.
    void looks(int count)
    {
        for (int i = 0; i < count; ++i)
            watchdog.runTick();
    }
};

} // namespace

// Qt Test runs the private slots here as tests, and each builds its own registry, so none depends
// on another. `Q_OBJECT` in a .cpp file needs the matching .moc include at the end, or the class
// won't link.
class ProgressRegistryTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whole snapshots are compared: a repeat of all the values is silent, while one byte more (10
    // to 11) notifies again. An id that was not reported gives an empty optional, not a zeroed
    // snapshot.
    void liveReportsNotifyOnChangeOnly()
    {
        DownloadProgressRegistry registry;
        int notified = 0;
        registry.addListener([&] { ++notified; });
        registry.reportLive(1, 10, 100, 5);
        registry.reportLive(1, 10, 100, 5);
        QCOMPARE(notified, 1);
        registry.reportLive(1, 11, 100, 5);
        QCOMPARE(notified, 2);
        QCOMPARE(registry.snapshotFor(1), (std::optional<DownloadProgressSnapshot>({1, 11, 100, 5})));
        QCOMPARE(registry.snapshotFor(2), std::optional<DownloadProgressSnapshot>());
    }

    void persistedRowsReconcile()
    {
        DownloadProgressRegistry registry;
        int notified = 0;
        registry.addListener([&] { ++notified; });
        registry.reportLive(1, 50, 100, 9);
        // Row 2 is new and gets a snapshot, which is the single change behind the second
        // notification; row 1 is live, so its 20 bytes from the table change nothing.
        registry.syncPersisted({row(1, DownloadStatus::downloading, 20, 100), row(2, DownloadStatus::queued)});
        QCOMPARE(registry.snapshotFor(1)->downloadedBytes, 50); // the engine's live value wins
        QCOMPARE(notified, 2);
        // The same contents in freshly built rows: nothing shown changes, so the count stays at 2.
        registry.syncPersisted({row(1, DownloadStatus::downloading, 20, 100), row(2, DownloadStatus::queued)});
        QCOMPARE(notified, 2);
        // Settled: the engine's report goes, and the row itself is what shows.
        registry.syncPersisted({row(1, DownloadStatus::completed, 100, 100), row(2, DownloadStatus::queued)});
        QVERIFY(!registry.snapshotFor(1));
        QCOMPARE(notified, 3);
        // No longer live: a later downloading row is taken from the table.
        registry.syncPersisted({row(1, DownloadStatus::downloading, 5, 100), row(2, DownloadStatus::queued)});
        QCOMPARE(registry.snapshotFor(1)->downloadedBytes, 5);
        // Row 2 is absent now, so its snapshot goes. The count of 5 covers two syncs: the 5 bytes
        // for row 1 made it 4, and this removal makes it 5.
        registry.syncPersisted({row(1, DownloadStatus::downloading, 5, 100)});
        QCOMPARE(notified, 5);
        QVERIFY(!registry.snapshotFor(2));
    }

    // Structural equality leaves out bytes, speed and update time, the fields that move while a
    // download runs. Status and the length of the list do count.
    void structuralEquality()
    {
        const QList<DownloadEntity> base{row(1, DownloadStatus::downloading, 10, 100), row(2, DownloadStatus::queued)};
        QVERIFY(downloadLibrariesStructurallyEqual(base, base));
        auto progressed = base;
        progressed[0].downloadedBytes = 60;
        progressed[0].speed = 12;
        progressed[0].updatedAt = Instant(5s);
        QVERIFY(downloadLibrariesStructurallyEqual(base, progressed));
        auto sized = base;
        sized[1].totalBytes = 500;
        QVERIFY(!downloadLibrariesStructurallyEqual(base, sized));
        // The same field as in the case above with the opposite result: row 0 is downloading,
        // where a new total is not structural, while row 1 is queued, where it is.
        auto resized = base;
        resized[0].totalBytes = 200;
        QVERIFY(downloadLibrariesStructurallyEqual(base, resized));
        auto moved = base;
        moved[1].status = DownloadStatus::downloading;
        QVERIFY(!downloadLibrariesStructurallyEqual(base, moved));
        QVERIFY(!downloadLibrariesStructurallyEqual(base, base.mid(0, 1)));
    }
};

// A stall is both state and event here: `stalls()` holds what stands still now, with ticks that go
// on rising, while the two callbacks mark its beginning and end. Slots ending in `_data` supply
// the rows for the slot of the same name.
class StallWatchdogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Durations follow from the counted ticks, as the clock isn't moved: 10 ticks of 30 s are
    // 300000 ms, or 5 minutes, and the eleventh makes 330000 ms.
    void reportsOnceAndRecoversOnce()
    {
        Watched w;
        w.samples = {sample(1, 10)};
        w.looks(1 + 10);
        QCOMPARE(w.watchdog.stalls().size(), size_t(1));
        const DownloadStall stall = w.watchdog.stalls().at(1);
        QCOMPARE(stall.ticks, 10);
        QCOMPARE(stall.minutes(), 5);
        QCOMPARE(w.stalled.size(), 1);
        QCOMPARE(w.stalled[0].stallDurationMs, 300000);
        QCOMPARE(w.stalled[0].qualityGroup, std::optional<QString>("1080"));
        // One more unchanged look raises the ticks of the open stall without a second report.
        w.looks(1);
        QCOMPARE(w.watchdog.stalls().at(1).ticks, 11);
        QCOMPARE(w.stalled.size(), 1);
        w.samples = {sample(1, 11)};
        w.looks(1);
        QCOMPARE(w.recovered.size(), 1);
        QCOMPARE(w.recovered[0].stallDurationMs, 330000);
        // The quality group goes out with the stall report and is left empty in the recovery.
        QCOMPARE(w.recovered[0].qualityGroup, std::optional<QString>());
        QVERIFY(w.watchdog.stalls().empty());
        // The longest standstill outlives the recovery, and taking it resets it, so the second
        // call gives 0.
        QCOMPARE(w.watchdog.takeMaxStallMs(1), 330000);
        QCOMPARE(w.watchdog.takeMaxStallMs(1), 0);
    }

    // Nine ticks, 9 × 30 s = 270000 ms, are one short of a stall. The standstill is recorded all
    // the same, and taking it sends no recovery, since no stall was reported.
    void shortStandstillIsOnlyMeasured()
    {
        Watched w;
        w.samples = {sample(1, 10)};
        w.looks(1 + 9);
        QVERIFY(w.stalled.isEmpty());
        QCOMPARE(w.watchdog.takeMaxStallMs(1), 270000);
        QVERIFY(w.recovered.isEmpty());
    }

    // `recoveries` counts what the status change sends by itself. Moving on to merging or
    // completed is a recovery at once; failed and paused close the stall silently, and still
    // downloading leaves it open.
    void statusChangesEndWindows_data()
    {
        QTest::addColumn<DownloadStatus>("status");
        QTest::addColumn<int>("recoveries");
        QTest::newRow("merging") << DownloadStatus::merging << 1;
        QTest::newRow("completed") << DownloadStatus::completed << 1;
        QTest::newRow("failed") << DownloadStatus::failed << 0;
        QTest::newRow("paused") << DownloadStatus::paused << 0;
        QTest::newRow("still downloading") << DownloadStatus::downloading << 0;
    }
    void statusChangesEndWindows()
    {
        QFETCH(DownloadStatus, status);
        QFETCH(int, recoveries);
        Watched w;
        w.samples = {sample(1, 10)};
        w.looks(11);
        w.watchdog.syncStatuses({{1, status}});
        QCOMPARE(w.recovered.size(), recoveries);
        QCOMPARE(w.watchdog.stalls().empty(), status != DownloadStatus::downloading);
        // After failed or paused, the recovery held back by the status change comes out when the
        // maximum is taken.
        if (recoveries == 0 && status != DownloadStatus::downloading) {
            w.watchdog.takeMaxStallMs(1);
            QCOMPARE(w.recovered.size(), 1);
        }
    }

    // The encode sample carries a time instead of a byte snapshot, and one look at it is enough to
    // end the stall. The recovery names the phase that stood still, download, not the one just
    // entered.
    void phaseChangeCountsAsProgress()
    {
        Watched w;
        w.samples = {sample(1, 10)};
        w.looks(11);
        w.samples = {{1, "k", StallPhase::encode, Instant(1s), std::nullopt}};
        w.looks(1);
        QCOMPARE(w.recovered.size(), 1);
        KORVEL_COMPARE_ENUM(w.recovered[0].phase, StallPhase::download);
        QVERIFY(w.watchdog.stalls().empty());
    }

    // Choosing to wait drops the stall from `stalls()`, and 20 more unchanged looks don't bring it
    // back. Progress to 11 bytes lifts that: the first of the next 11 looks sets a new baseline
    // and the other ten make a stall again, with ticks counted from 0.
    void keepWaitingHidesUntilProgress()
    {
        Watched w;
        w.samples = {sample(1, 10)};
        w.looks(11);
        w.watchdog.keepWaiting(1);
        QVERIFY(w.watchdog.stalls().empty());
        w.looks(20);
        QVERIFY(w.watchdog.stalls().empty());
        w.samples = {sample(1, 11)};
        w.looks(11);
        QCOMPARE(w.watchdog.stalls().at(1).ticks, 10);
        QCOMPARE(w.stalled.size(), 1); // one job is reported once
    }

    // Id, phase and bytes are unchanged; the key alone makes it another job, so the limit of one
    // report per job starts over.
    void newJobKeyStartsAFreshJob()
    {
        Watched w;
        w.samples = {sample(1, 10)};
        w.looks(11);
        w.samples = {sample(1, 10, StallPhase::download, "k2")};
        w.looks(11);
        QCOMPARE(w.stalled.size(), 2);
    }

    // A recheck removes a stall that no longer holds without waiting for the next tick. Its limit
    // runs on the clock, which the looks don't move, so the second recheck falls inside the 500 ms
    // although eleven looks lie between.
    void recheckRecoversAtMostEveryHalfSecond()
    {
        Watched w;
        w.samples = {sample(1, 10)};
        w.looks(11);
        w.samples = {sample(1, 11)};
        w.watchdog.recheckVisible();
        QVERIFY(w.watchdog.stalls().empty());
        QCOMPARE(w.recovered.size(), 1);

        w.samples = {sample(2, 10)};
        w.looks(11);
        w.samples = {};
        w.watchdog.recheckVisible(); // within 500 ms of the last recheck
        QCOMPARE(w.watchdog.stalls().size(), size_t(1));
        w.clock->advance(500ms);
        // This recheck is let through. Download 2 has left the samples, which clears its stall but
        // isn't progress, so the recovery count stays at 1.
        w.watchdog.recheckVisible();
        QVERIFY(w.watchdog.stalls().empty());
        QCOMPARE(w.recovered.size(), 1);
    }

    // The stall callback throws on the tenth tick, and the stall is kept all the same. Once the
    // sample source throws, looks count for nothing: after three of them the ticks are still 10,
    // so a failed list isn't taken for an empty one.
    void throwingSamplesAndCallbacksAreAbsorbed()
    {
        Watched w;
        w.watchdog.attach([](const StallReport&) { throw std::runtime_error("x"); },
                          [](const StallReport&) { throw std::runtime_error("y"); },
                          [&]() -> std::vector<StallSample> {
                              if (w.samples.empty())
                                  throw std::runtime_error("list gone");
                              return w.samples;
                          });
        w.samples = {sample(1, 10)};
        w.looks(11);
        QCOMPARE(w.watchdog.stalls().size(), size_t(1));
        w.samples.clear();
        w.looks(3);
        QCOMPARE(w.watchdog.stalls().at(1).ticks, 10);
    }

    void tickRunsOnTheTimerAndStopsClearing()
    {
        Watched w;
        int published = 0;
        w.watchdog.addStallsListener([&](const DownloadStallWatchdog::Stalls&) { ++published; });
        w.samples = {sample(1, 10)};
        w.watchdog.setActive(true);
        // Activating twice must leave a single timer, or standstill would be counted double.
        w.watchdog.setActive(true);
        QCOMPARE(w.timers->pendingCount(), size_t(1));
        // Eleven ticks: the first, at 30 s, sets the baseline, and the last, at 330 s, is the
        // tenth unchanged look.
        w.timers->advance(30s * 11);
        QCOMPARE(w.watchdog.stalls().size(), size_t(1));
        // Stopping clears the stalls and publishes the empty set, which together with the stall's
        // appearance makes the two publications.
        w.watchdog.setActive(false);
        QVERIFY(w.watchdog.stalls().empty());
        QCOMPARE(published, 2);
        QCOMPARE(w.timers->pendingCount(), size_t(0));
        // Disposal is final: activating afterwards arms no timer.
        w.watchdog.dispose();
        w.watchdog.setActive(true);
        QCOMPARE(w.timers->pendingCount(), size_t(0));
    }

    // The optional is spelled out because Qt Test wants a value of the column's exact type. 900
    // lies between two buckets and falls to the lower one, `<=720`.
    void qualityBuckets_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<std::optional<QString>>("bucket");
        QTest::newRow("1080p60") << "1080p60" << std::optional<QString>("1080");
        QTest::newRow("720p") << "720p" << std::optional<QString>("<=720");
        QTest::newRow("900p") << "900p" << std::optional<QString>("<=720");
        QTest::newRow("2160p") << "2160p" << std::optional<QString>("2160+");
        QTest::newRow("1440p") << "1440p" << std::optional<QString>("1440");
        QTest::newRow("m4a") << "M4A 128k" << std::optional<QString>("audio");
        QTest::newRow("empty") << "" << std::optional<QString>();
    }
    void qualityBuckets()
    {
        QFETCH(QString, label);
        QFETCH(std::optional<QString>, bucket);
        DownloadEntity download;
        download.qualityLabel = label;
        QCOMPARE(stallQualityBucket(download), bucket);
    }

    // Eight rows give two samples, 1 and 5. Row 2 has all 100 of its bytes, 3 is a live plan, 4 is
    // 99.5% encoded, 6 and 7 wait for a slot or a permit, and 8 is paused.
    void samplesSkipFinishedLiveAndNearlyEncoded()
    {
        StallSampleSources sources;
        sources.isLivePlan = [](const DownloadEntity& d) { return d.id == 3; };
        // Answers for any id, so the downloading row 1 also shows that encode progress isn't used
        // as the token of a download.
        sources.encodeProgress = [](qint64 id) -> std::optional<EncodeProgress> {
            return EncodeProgress{Instant(1s), id == 4 ? 0.995 : 0.5};
        };
        // Download 1 has 10 bytes in the table but 70 here; the expected token holds the 70, so
        // the live snapshot wins.
        sources.liveSnapshot = [](qint64 id) -> std::optional<DownloadProgressSnapshot> {
            if (id == 1)
                return DownloadProgressSnapshot{1, 70, 100, 3};
            return std::nullopt;
        };
        sources.awaitingSlotIds = {6};
        sources.awaitingOutputPermitIds = {7};
        const QList<DownloadEntity> rows{row(1, DownloadStatus::downloading, 10, 100),
                                         row(2, DownloadStatus::downloading, 100, 100),
                                         row(3, DownloadStatus::downloading, 1, 100),
                                         row(4, DownloadStatus::merging),
                                         row(5, DownloadStatus::converting),
                                         row(6, DownloadStatus::downloading, 1, 100),
                                         row(7, DownloadStatus::remuxing),
                                         row(8, DownloadStatus::paused)};
        const auto samples = stallSamplesFor(rows, sources);
        QCOMPARE(samples.size(), size_t(2));
        QCOMPARE(samples[0].downloadId, 1);
        QVERIFY(samples[0].token == StallProgressToken(DownloadProgressSnapshot{1, 70, 100, 3}));
        QCOMPARE(samples[1].downloadId, 5);
        KORVEL_COMPARE_ENUM(samples[1].phase, StallPhase::encode);
    }
};

KORVEL_TEST_CLASS(ProgressRegistryTest);
KORVEL_TEST_CLASS(StallWatchdogTest);
#include "tst_progress_and_stalls.moc"
