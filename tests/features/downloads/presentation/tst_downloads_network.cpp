/*
 * Checks what a notifier does on its own over time: bringing back rows that wait for a network,
 * recovering at startup, and flagging completed rows whose files are missing. Rows are edited in
 * the fake store and published with emitRows(), connection events and probe answers are set by
 * hand, and advance() fires the timers in virtual time. The network tests then read statuses,
 * launches and probe counts straight away. The file scans look at real files in a temporary folder
 * and finish in real time, so their results are awaited with a timeout.
 */
#include "../domain/enum_compare.h"
#include "features/downloads/domain/state/completed_file_scan.h"
#include "notifier_fixture.h"
#include "support/test_registry.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace korvel;
using namespace korvel::test;
using namespace std::chrono_literals;

namespace {

DownloadEntity waitingRow(qint64 id, Instant updatedAt) {
    DownloadEntity row = makeRow(id, DownloadStatus::waitingForNetwork);
    row.updatedAt = updatedAt;
    // A known size marks the row as an ordinary download; with zero bytes on a live page it would
    // wait for the user.
    row.totalBytes = 1000;
    return row;
}

// The file belonging to a row is video<id>.mp4 in this folder: the tests create it to make the row
// whole, or leave it out to have the row flagged.
DownloadEntity completedRow(qint64 id, const QString& folder, Instant updatedAt) {
    DownloadEntity row = makeRow(id, DownloadStatus::completed);
    row.savePath = folder;
    row.updatedAt = updatedAt;
    return row;
}

void touch(const QString& path) {
    // Creates the file or empties an existing one. It does not create folders, so those must be
    // made first.
    QFile file(path);
    // On failure this returns from touch() alone: the failure is recorded, but the calling test
    // runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class DownloadsNetworkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void regainedConnectionRetriesWaitingRowsThreeSecondsAfterTheLastEvent() {
        NotifierFixture f;
        f.settings.autoStartDownloads = false; // waiting rows start anyway
        f.store->rows = {waitingRow(1, f.clock->now()), waitingRow(2, f.clock->now())};
        DownloadEntity live = waitingRow(3, f.clock->now());
        live.url = QStringLiteral("https://www.youtube.com/watch?v=abc");
        live.totalBytes = 0; // a live recording waits for the user
        f.store->rows << live;
        f.probe->reachable = false; // only the connectivity events bring rows back
        f.probe->link = false;
        f.create();
        f.connectivity->send({ConnectionKind::none});
        f.connectivity->send({ConnectionKind::wifi});
        f.advance(2s);
        // The second burst comes 2 s after the first and restarts the 3 s wait. After another 2999
        // ms the first burst is 4999 ms old, so a wait counted from it would have ended already.
        f.connectivity->send({ConnectionKind::none});
        f.connectivity->send({ConnectionKind::ethernet});
        f.advance(2999ms);
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::waitingForNetwork);
        f.advance(1ms);
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::downloading);
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::downloading);
        KORVEL_COMPARE_ENUM(f.statusOf(3), DownloadStatus::waitingForNetwork);
        // The two bursts lead to one retry, and the live recording is not among the 2.
        QCOMPARE(f.logLines.count(QStringLiteral("📶 Network restored — retrying 2 download(s)")), 1);
    }

    void wifiOnlyIgnoresAMobileConnection() {
        NotifierFixture f({waitingRow(1, Instant{})});
        f.settings.wifiOnlyMode = true;
        f.probe->reachable = false;
        // A row that has waited long can be woken over a present link even when the probe fails.
        // Without a link, a connection event is all that can start this row.
        f.probe->link = false;
        f.create();
        f.connectivity->send({ConnectionKind::mobile});
        // Longer than the 3 s wait, so a retry on the mobile connection would have happened by
        // now.
        f.advance(4s);
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::waitingForNetwork);
        f.connectivity->send({ConnectionKind::wifi});
        f.advance(3s);
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::downloading);
    }

    void recheckProbesFiveSecondsAfterRowsStartWaitingThenEveryMinute() {
        NotifierFixture f({makeRow(1, DownloadStatus::downloading)});
        f.probe->reachable = false;
        f.probe->link = false;
        f.create();
        // The wait starts here, so the 5 s and the minute below are counted from this point.
        f.store->setStatus(1, DownloadStatus::waitingForNetwork);
        f.advance(4999ms);
        QCOMPARE(f.probe->reachabilityChecks, 0);
        f.advance(1ms);
        // The first check comes at 5 s. At 59 s there is still one, at 60 s the second, and at 120
        // s the third finds the network and starts the row.
        QCOMPARE(f.probe->reachabilityChecks, 1);
        // The minute's rhythm counts from when the rows started waiting.
        f.advance(54s);
        QCOMPARE(f.probe->reachabilityChecks, 1);
        f.advance(1s);
        QCOMPARE(f.probe->reachabilityChecks, 2);
        f.probe->reachable = true;
        f.advance(60s);
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::downloading);
        // Nothing waits any more: the timers stop.
        f.advance(120s);
        QCOMPARE(f.probe->reachabilityChecks, 3);
    }

    void aRowWaitingLongBehindAnUnreachableProbeIsWokenAtMostThreeTimes() {
        NotifierFixture f;
        f.probe->reachable = false;
        // Both rows are past the 10 minute limit, at 11 and 20 minutes. Row 2 has been left alone
        // longer and goes first.
        f.store->rows = {waitingRow(1, f.clock->now() - 11min), waitingRow(2, f.clock->now() - 20min)};
        f.create();
        // The engine parks a woken row again while the probe still fails.
        const auto minute = [&f] {
            f.advance(60s);
            for (DownloadEntity& row : f.store->rows)
                row.status = DownloadStatus::waitingForNetwork;
            f.store->emitRows();
        };
        f.advance(5s);
        // One row per recheck, the longest untouched first.
        QCOMPARE(f.launcher->launched, (QList<qint64>{2}));
        minute();
        QCOMPARE(f.launcher->launched, (QList<qint64>{2, 1}));
        // An hour is time for many more wakes than three, so the counts below show the cap at work
        // and not the end of the test.
        for (int i = 0; i < 60; ++i)
            minute();
        QCOMPARE(f.launcher->launched.count(2), 3);
        QCOMPARE(f.launcher->launched.count(1), 3);
        QVERIFY(f.logLines.contains(
            QStringLiteral("📶 Download 2 waited 10 min with a link the probe cannot reach through; trying it again (3/3)")));
    }

    void startupRecoveryRequeuesAndKicksTheQueueAfterHalfASecond() {
        DownloadEntity interrupted = makeRow(1, DownloadStatus::downloading);
        interrupted.downloadedBytes = 10;
        interrupted.totalBytes = 100;
        NotifierFixture f({interrupted, makeRow(2, DownloadStatus::queued)});
        // Leaves a slot free for row 2 whatever becomes of the recovered row.
        f.settings.maxConcurrentDownloads = 3;
        f.recoveredRows = 1;
        f.create();
        QCOMPARE(f.recoveries, 1);
        // One event for the row that was downloading; the queued one was not interrupted.
        QCOMPARE(f.tracked.size(), 1);
        QCOMPARE(f.tracked[0].first, QStringLiteral("download_interrupted"));
        QCOMPARE(f.tracked[0].second.value("phase").toString(), QStringLiteral("downloading"));
        // The key is built from the row's creation time, 1001 s in microseconds.
        QCOMPARE(f.tracked[0].second.value("download_key").toString(), QStringLiteral("1:1001000000"));
        QVERIFY(f.logLines.contains(QStringLiteral("♻️ Recovered 1 interrupted downloads on startup")));
        // The 100 ms kick of the first emission runs first; the 500 ms one follows.
        f.advance(500ms);
        KORVEL_COMPARE_ENUM(f.statusOf(2), DownloadStatus::downloading);
    }

    void failedStartupRecoveryIsLoggedAndRechecksStillRun() {
        NotifierFixture f({waitingRow(1, Instant{})});
        // The failure must stay inside the startup: create() returns, the error is logged, and the
        // recheck timer still runs.
        f.recoveryFailure = std::make_exception_ptr(AppException::storage(QStringLiteral("database is locked")));
        f.create();
        QVERIFY(std::any_of(f.logLines.cbegin(), f.logLines.cend(), [](const QString& line) {
            return line.startsWith(QStringLiteral("Failed to recover downloads on startup"));
        }));
        f.advance(5s);
        QCOMPARE(f.probe->reachabilityChecks, 1);
    }

    void startupScanFlagsMissingFilesAndRevalidateFileTracksThem() {
        // Declared before the fixture, so the folder is removed after the notifier that looks into
        // it is gone.
        QTemporaryDir dir;
        touch(dir.filePath("video1.mp4"));
        NotifierFixture f;
        f.store->rows = {completedRow(1, dir.path(), f.clock->now()), completedRow(2, dir.path(), f.clock->now())};
        f.create();
        // Fires the startup scan, which is due at once but still needs the timer to run.
        f.advance(0ms);
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier->state().fileMissingIds, QSet<qint64>{2}, 10000);
        QFile::remove(dir.filePath("video1.mp4"));
        f.notifier->revalidateFile(1, dir.path(), "video1.mp4");
        // Compared without waiting: revalidateFile() updates the set before it returns, unlike the
        // scan above.
        QCOMPARE(f.notifier->state().fileMissingIds, (QSet<qint64>{1, 2}));
        touch(dir.filePath("video1.mp4"));
        f.notifier->revalidateFile(1, dir.path(), "video1.mp4");
        QCOMPARE(f.notifier->state().fileMissingIds, QSet<qint64>{2});
        // A queued row is never flagged.
        f.store->rows << makeRow(3, DownloadStatus::queued);
        f.store->emitRows();
        // Its file does not exist either, so the row is spared for its status.
        f.notifier->revalidateFile(3, dir.path(), "nothing.mp4");
        QCOMPARE(f.notifier->state().fileMissingIds, QSet<qint64>{2});
    }

    void debouncedScanWaitsForQuietAndSkipsFreshRows() {
        QTemporaryDir dir;
        NotifierFixture f;
        f.settings.autoStartDownloads = false;
        f.store->rows = {makeRow(1, DownloadStatus::downloading)};
        f.store->rows[0].savePath = dir.path();
        f.create();
        // Lets the startup scan go by while the row is still downloading, so the flag below has to
        // come from the later scan.
        f.advance(0ms);
        f.store->rows[0].status = DownloadStatus::completed;
        f.store->rows[0].updatedAt = f.clock->now();
        f.store->emitRows();
        f.advance(10s);
        // Later changes keep the quiet period going.
        f.store->rows << makeRow(2, DownloadStatus::queued);
        f.store->emitRows();
        // 39 s after the first change but 29 s after the second. A quiet period of 30 s that did
        // not start again would have ended by now.
        f.advance(29s);
        QVERIFY(f.notifier->state().fileMissingIds.isEmpty());
        f.advance(1s);
        // The completed row is 40 s old now and its file is missing.
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier->state().fileMissingIds, QSet<qint64>{1}, 10000);
    }

    void aFreshRowIsLeftToALaterScan() {
        QTemporaryDir dir;
        NotifierFixture f;
        f.store->rows = {makeRow(1, DownloadStatus::queued)};
        f.settings.autoStartDownloads = false;
        f.create();
        f.advance(0ms);
        // Changes every 20 s keep the quiet period from ending; the maximum
        // wait (120 s after the first) runs the scan anyway.
        for (int i = 1; i <= 5; ++i) {
            f.advance(20s);
            // Flips between 1 and 0, so the repeated emissions carry a row that has changed.
            f.store->rows[0].priority = i % 2;
            f.store->emitRows();
        }
        f.advance(10s);
        f.store->rows << completedRow(2, dir.path(), f.clock->now());
        f.store->emitRows();
        // Row 2 is 10 s old now and must not be flagged, although its file is missing. After the
        // 30 s below it is 40 s old and is judged.
        f.advance(10s);
        // An absent flag cannot be awaited, so a scan that has run gets the chance to deliver
        // first.
        f.settle();
        QVERIFY(f.notifier->state().fileMissingIds.isEmpty());
        f.advance(30s);
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier->state().fileMissingIds, QSet<qint64>{2}, 10000);
    }

    void aRewrittenFlaggedRowIsClearedAtOnce() {
        QTemporaryDir dir;
        NotifierFixture f;
        f.store->rows = {completedRow(1, dir.path(), f.clock->now())};
        f.create();
        f.advance(0ms);
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier->state().fileMissingIds, QSet<qint64>{1}, 10000);
        QDir(dir.path()).mkdir("moved");
        touch(dir.filePath("moved/video1.mp4"));
        f.store->rows[0].savePath = dir.filePath("moved");
        // No time is advanced after this, so the flag is cleared by the emission itself and not by
        // the next scan.
        f.store->emitRows();
        QTRY_VERIFY_WITH_TIMEOUT(f.notifier->state().fileMissingIds.isEmpty(), 10000);
    }

    void aChangeDuringTheScanTakesNoStaleVerdict() {
        QTemporaryDir dir;
        NotifierFixture f;
        // More rows than one worker's share, none with its file.
        for (qint64 id = 1; id <= 40; ++id)
            f.store->rows << completedRow(id, dir.path(), f.clock->now() - 1h);
        f.create();
        // After the scan took its rows: row 2 moved to where its file is,
        // row 3 deleted, a new row above them all.
        QDir(dir.path()).mkdir("moved");
        touch(dir.filePath("moved/video2.mp4"));
        // Index 1 is row 2 and index 2 is row 3 as long as nothing stands before them, so the new
        // row is put in front last.
        f.store->rows[1].savePath = dir.filePath("moved");
        f.store->rows.removeAt(2);
        // Moves the other rows down by one, so verdicts matched by position instead of by id would
        // land on the wrong rows.
        f.store->rows.prepend(makeRow(41, DownloadStatus::queued));
        f.store->emitRows();
        f.advance(0ms);
        QSet<qint64> expected;
        // Rows 4 to 40 and row 1 make 38 flags. Row 2 has none because its verdict was for the old
        // folder, and row 3 none because it is gone.
        for (qint64 id = 4; id <= 40; ++id)
            expected << id;
        expected << 1;
        QTRY_COMPARE_WITH_TIMEOUT(f.notifier->state().fileMissingIds, expected, 10000);
        // The moved row is judged by the next scan, as it is now.
        f.advance(DownloadsNotifier::fileScanQuietPeriod);
        f.settle();
        // The next scan finds the file of row 2 in its new folder, so the set stays as it was.
        QCOMPARE(f.notifier->state().fileMissingIds, expected);
    }

    void disposedNotifierIgnoresLateEvents() {
        NotifierFixture f({waitingRow(1, Instant{})});
        f.create();
        // Starts the 3 s wait before the notifier is disposed of, so there is a pending retry to
        // be dropped.
        f.connectivity->send({ConnectionKind::wifi, ConnectionKind::ethernet});
        f.dispose();
        // Covers the retry delay, the first check at 5 s and the checks each minute: none of them
        // may act after dispose().
        f.advance(120s);
        KORVEL_COMPARE_ENUM(f.statusOf(1), DownloadStatus::waitingForNetwork);
        QCOMPARE(f.probe->reachabilityChecks, 0);
    }
};

KORVEL_TEST_CLASS(DownloadsNetworkTest);
#include "tst_downloads_network.moc"
