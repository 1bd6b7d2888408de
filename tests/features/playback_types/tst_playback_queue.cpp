/*
 * Checks the play queue's order rules by stepping a PlaybackQueueNotifier through short queues and
 * comparing the ids it hands back. clip() and clips() build rows that pass its filter, and
 * drawing() takes the place of chance, so a shuffled order can be written down in advance. Tests
 * that step through a shuffled queue turn shuffle on after setting the queue, so the draws order
 * what is left to play after the current item.
 */
#include "features/playback_types/playback_queue_notifier.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace korvel;

namespace {

DownloadEntity clip(qint64 id, const QString& name = {}) {
    DownloadEntity row;
    row.id = id;
    row.status = DownloadStatus::completed;
    row.savePath = QStringLiteral("/media/videos");
    row.filename = name.isEmpty() ? QStringLiteral("clip%1.mp4").arg(id) : name;
    return row;
}

QList<DownloadEntity> clips(const QList<qint64>& ids) {
    QList<DownloadEntity> rows;
    for (const qint64 id : ids)
        rows.append(clip(id));
    return rows;
}

// Draws from a fixed list, so shuffled orders are known.
std::function<int(int)> drawing(QList<int> draws) {
    // The list sits behind a shared pointer so that copies of the std::function use up the same
    // draws. A draw of 3 with a bound of 2 gives 1, and once the list is empty the answer is 0.
    auto left = std::make_shared<QList<int>>(std::move(draws));
    return [left](int bound) { return left->isEmpty() ? 0 : left->takeFirst() % bound; };
}

using Mode = PlaybackQueueNotifier::RepeatMode;

} // namespace

class PlaybackQueueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Only finished audio or video inside its save folder is queued, and the
    // start index counts in the list given.
    void onlyPlayableDownloadsAreQueued() {
        PlaybackQueueNotifier queue;
        DownloadEntity running = clip(2);
        running.status = DownloadStatus::downloading;
        // 1 is no media file, 2 is unfinished and 3 leads out of /media/videos, so 4 and 5 stay.
        // Index 1 names the unfinished row, which is dropped, and the current item becomes 4, the
        // first one kept.
        queue.setQueue({clip(1, QStringLiteral("notes.txt")), running,
                        clip(3, QStringLiteral("../escape.mp4")), clip(4),
                        clip(5, QStringLiteral("song.mp3"))},
                       1);
        QCOMPARE(queue.downloadIds(), (QList<qint64>{4, 5}));
        QCOMPARE(queue.currentDownloadId(), std::optional<qint64>(4));
    }

    void nextFollowsRepeatAndShuffle_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<QList<int>>("draws");
        // The length of this list also sets how often next() is called, so a mode that never ends
        // is cut off. The two 0s in the first row check that asking again past the end still gives
        // nothing.
        QTest::addColumn<QList<qint64>>("expected");
        // Queue 1, 2, 3 from 1; 0 stands for the end.
        QTest::newRow("in order, then the end")
            << int(Mode::off) << false << QList<int>{} << QList<qint64>{2, 3, 0, 0};
        QTest::newRow("all wraps round")
            << int(Mode::all) << false << QList<int>{} << QList<qint64>{2, 3, 1, 2};
        QTest::newRow("one repeats the current")
            << int(Mode::one) << false << QList<int>{} << QList<qint64>{1, 1, 1};
        // Each draw places one item among those still to play: 2, then 3 in front of it.
        QTest::newRow("shuffle plays each once")
            << int(Mode::off) << true << QList<int>{0, 0} << QList<qint64>{3, 2, 0};
        // Draws 0, 1 place 2, then 3 behind it. The new pass starts while 3 is current, so draws
        // 0, 0 place 1, then 2 in front of it, which gives 2, 1.
        QTest::newRow("shuffle with all starts a new pass")
            << int(Mode::all) << true << QList<int>{0, 1, 0, 0} << QList<qint64>{2, 3, 2, 1};
    }
    void nextFollowsRepeatAndShuffle() {
        QFETCH(int, mode);
        QFETCH(bool, shuffle);
        QFETCH(QList<int>, draws);
        QFETCH(QList<qint64>, expected);
        PlaybackQueueNotifier queue(drawing(draws));
        queue.setRepeatMode(Mode(mode));
        queue.setQueue(clips({1, 2, 3}));
        queue.setShuffle(shuffle);
        QList<qint64> played;
        for (int i = 0; i < expected.size(); ++i) {
            const std::optional<DownloadEntity> next = queue.next();
            played.append(next ? next->id : 0);
        }
        QCOMPARE(played, expected);
    }

    // Steps back after two steps forward through 1, 2, 3, with the
    // step flags seen before each step; 0 stands for none.
    void previousStepsBackAndTheFlagsFollow_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<QList<bool>>("hadPrevious");
        QTest::addColumn<bool>("hasNextAtTheEnd");
        // Two steps forward end on 3, so the steps back give 2, 1 and then nothing, and 3 has no
        // next item.
        QTest::newRow("in order, then the start")
            << int(Mode::off) << false << QList<qint64>{2, 1, 0} << QList<bool>{true, true, false} << false;
        QTest::newRow("all wraps to the last")
            << int(Mode::all) << false << QList<qint64>{2, 1, 3} << QList<bool>{true, true, true} << true;
        QTest::newRow("one stays")
            << int(Mode::one) << false << QList<qint64>{1, 1} << QList<bool>{true, true} << true;
        // Draws 0, 0 shuffle the pass to 3, 2: back goes through what played, never wrapping.
        QTest::newRow("shuffle retraces the pass")
            << int(Mode::off) << true << QList<qint64>{3, 1, 0} << QList<bool>{true, true, false} << false;
    }
    void previousStepsBackAndTheFlagsFollow() {
        QFETCH(int, mode);
        QFETCH(bool, shuffle);
        QFETCH(QList<qint64>, expected);
        QFETCH(QList<bool>, hadPrevious);
        QFETCH(bool, hasNextAtTheEnd);
        PlaybackQueueNotifier queue(drawing({0, 0}));
        queue.setRepeatMode(Mode(mode));
        queue.setQueue(clips({1, 2, 3}));
        queue.setShuffle(shuffle);
        queue.next();
        queue.next();
        QCOMPARE(queue.hasNext(), hasNextAtTheEnd);
        QList<qint64> stepped;
        QList<bool> flags;
        for (int i = 0; i < expected.size(); ++i) {
            // Asked before the step, so flags[i] tells whether step i is expected to find an item.
            flags.append(queue.hasPrevious());
            const std::optional<DownloadEntity> previous = queue.previous();
            stepped.append(previous ? previous->id : 0);
        }
        QCOMPARE(stepped, expected);
        QCOMPARE(flags, hadPrevious);
        // The steps back ended on 1, and going forward follows the same pass again: 1, 3, 2.
        if (shuffle)
            QCOMPARE(queue.next()->id, qint64(3));
    }

    void theButtonsCycleRepeatAndToggleShuffle() {
        PlaybackQueueNotifier queue;
        QVERIFY(!queue.hasNext() && !queue.hasPrevious());
        QCOMPARE(queue.cycleRepeatMode(), Mode::all);
        QCOMPARE(queue.cycleRepeatMode(), Mode::one);
        QCOMPARE(queue.cycleRepeatMode(), Mode::off);
        QVERIFY(queue.toggleShuffle());
        QVERIFY(!queue.toggleShuffle());
    }

    void aQueueOfOneRepeatsUnderShuffle() {
        PlaybackQueueNotifier queue;
        queue.setRepeatMode(Mode::all);
        queue.setQueue(clips({5}));
        queue.setShuffle(true);
        // A new shuffled pass in the table above opens with an item other than the current one.
        // Here there is no other, and 5 has to come again instead of the end.
        QCOMPARE(queue.next()->id, qint64(5));
        QCOMPARE(queue.next()->id, qint64(5));
    }

    // Asked to play next, an item comes next in shuffle order too; one added
    // joins the pass.
    void playNextAndAddJoinTheShuffledPass() {
        PlaybackQueueNotifier queue(drawing({0, 0, 3}));
        queue.setQueue(clips({1, 2, 3}));
        queue.setShuffle(true);
        // Draws 0, 0 left 3, 2 to play. 9 goes in front of them in the pass, and right behind the
        // current 1 in the queue's own order.
        queue.playNext(clip(9));
        QCOMPARE(queue.downloadIds(), (QList<qint64>{1, 9, 2, 3}));
        queue.addToQueue(clip(10));
        QCOMPARE(queue.next()->id, qint64(9));
        QList<qint64> rest;
        // Repeat is off by default, so next() runs out and ends the loop. The rest is sorted below
        // because only membership counts: 2, 3 and 10 each play once, wherever the draw put 10.
        while (const std::optional<DownloadEntity> next = queue.next())
            rest.append(next->id);
        std::sort(rest.begin(), rest.end());
        QCOMPARE(rest, (QList<qint64>{2, 3, 10}));
    }

    void restoringTheIndexStaysInsideTheQueue() {
        PlaybackQueueNotifier queue;
        queue.setQueue(clips({1, 2, 3}));
        QCOMPARE(queue.next()->id, qint64(2));
        // Set up after next(), so it counts only what restoring emits: one signal for index 0, and
        // none for 3 and -1, which lie just outside the three items.
        QSignalSpy changed(&queue, &PlaybackQueueNotifier::changed);
        queue.restoreCurrentIndex(0);
        QCOMPARE(queue.currentDownloadId(), std::optional<qint64>(1));
        queue.restoreCurrentIndex(3);
        queue.restoreCurrentIndex(-1);
        QCOMPARE(queue.currentIndex(), 0);
        QCOMPARE(changed.count(), 1);
    }
};

KORVEL_TEST_CLASS(PlaybackQueueTest);
#include "tst_playback_queue.moc"
