/*
 * Drives a playback queue against small real files, because an entry stays playable only while its
 * file exists. Each case that needs files builds its own temporary folder, queues downloads from
 * it and may delete a file afterwards to make an entry vanish mid-queue. Steps are compared as
 * download ids, with 0 for no item. The repeat mode is reached by cycling from off to all to one,
 * so the number of calls picks the mode. Two cases go through the notifier, which also publishes
 * changes; the rest use the service directly.
 */
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "support/fixed_random.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace korvel;

namespace {

// Finished downloads whose files exist in a folder of their own.
struct QueueFolder {
    // The directory and its files are deleted with this object, so it has to outlive every step
    // taken on a queue built from it.
    QTemporaryDir folder;

    // Writes the file as well as building the row, so calling it again for a removed id brings
    // that file back. Without a name, id 7 becomes clip7.mp4.
    DownloadEntity clip(qint64 id, const QString& name = {})
    {
        DownloadEntity row;
        row.id = id;
        row.status = DownloadStatus::completed;
        row.savePath = folder.path();
        row.filename = name.isEmpty() ? QStringLiteral("clip%1.mp4").arg(id) : name;
        QFile file(QDir(folder.path()).filePath(row.filename));
        if (file.open(QIODevice::WriteOnly))
            file.write("x");
        return row;
    }
    QList<DownloadEntity> clips(const QList<qint64>& ids)
    {
        QList<DownloadEntity> rows;
        for (const qint64 id : ids)
            rows.append(clip(id));
        return rows;
    }
    // Finds only files with the default name; a clip made with a name of its own stays on disk.
    void remove(qint64 id) { QFile::remove(QDir(folder.path()).filePath(QStringLiteral("clip%1.mp4").arg(id))); }
};

// Ids used in these cases must not be 0, or a real item would look like none.
qint64 idOf(const std::optional<DownloadEntity>& item) { return item ? item->id : 0; }

QList<qint64> idsOf(const QList<DownloadEntity>& items)
{
    QList<qint64> ids;
    for (const DownloadEntity& item : items)
        ids.append(item.id);
    return ids;
}

// Steps `count` times in one direction; 0 stands for none.
QList<qint64> stepping(PlaybackQueueService& queue, int count, bool forwards)
{
    // Really moves the queue, and goes on after an empty step, so the list always has `count`
    // entries: two steps from the last but one item with repeat off give an id and then 0.
    QList<qint64> ids;
    for (int i = 0; i < count; ++i)
        ids.append(idOf(forwards ? queue.next() : queue.previous()));
    return ids;
}

} // namespace

class PlaybackQueueTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void setQueueKeepsOnlyPlayableEntries_data()
    {
        QTest::addColumn<int>("startIndex");
        QTest::addColumn<int>("current");
        QTest::newRow("start on a playable entry") << 3 << 2;
        // The start index counts positions in the list as given, the expected one positions in
        // what is kept. Start 1 is download 2, still running, so download 3 is taken, at index 1
        // of {1, 3, 5}.
        QTest::newRow("start on an unplayable one takes the next") << 1 << 1;
        QTest::newRow("start past the end takes the last") << 9 << 2;
    }
    void setQueueKeepsOnlyPlayableEntries()
    {
        QFETCH(int, startIndex);
        QFETCH(int, current);
        QueueFolder f;
        // This row has its file and fails on status alone, while the one below is completed and
        // fails only for its deleted file.
        DownloadEntity running = f.clip(2);
        running.status = DownloadStatus::downloading;
        DownloadEntity missing = f.clip(4);
        f.remove(4);
        PlaybackQueueService queue;
        queue.setQueue({f.clip(1), running, f.clip(3), missing, f.clip(5)}, startIndex);
        QCOMPARE(idsOf(queue.items()), (QList<qint64>{1, 3, 5}));
        QCOMPARE(queue.currentIndex(), current);
    }

    void entriesThatCannotPlayAreRefused_data()
    {
        QTest::addColumn<QString>("filename");
        QTest::newRow("not media") << QStringLiteral("notes.txt");
        QTest::newRow("outside the folder") << QStringLiteral("../escape.mp4");
        QTest::newRow("no name") << QString();
    }
    void entriesThatCannotPlayAreRefused()
    {
        QFETCH(QString, filename);
        QueueFolder f;
        DownloadEntity row = f.clip(1);
        row.filename = filename;
        QVERIFY(!isPlayableQueueItem(row));
        // The upper-case extension shows that the media test ignores case.
        QVERIFY(isPlayableQueueItem(f.clip(2, QStringLiteral("song.MP3"))));
    }

    void anEmptyQueueHasNowhereToGo()
    {
        QueueFolder f;
        DownloadEntity text = f.clip(1, QStringLiteral("a.txt"));
        PlaybackQueueService queue;
        queue.setQueue({text}, 0);
        // With every entry filtered out there is no current item, which the index reports as -1.
        QCOMPARE(queue.currentIndex(), -1);
        QVERIFY(!queue.next() && !queue.previous());
        QVERIFY(!queue.hasNext() && !queue.hasPrevious());
        // Repeat all and shuffle would normally start over at the end; with no items they must
        // still give nothing.
        queue.cycleRepeatMode();
        queue.setShuffle(true);
        QVERIFY(!queue.next() && !queue.hasNext() && !queue.hasPrevious());
    }

    // Queue 1, 2, 3, 4 from the second item, clip 3 deleted after queuing.
    void linearStepsFollowTheRepeatMode_data()
    {
        QTest::addColumn<int>("repeatCycles");
        QTest::addColumn<QList<qint64>>("forwards");
        QTest::addColumn<QList<qint64>>("backwards");
        // Download 2 is current. Going forwards skips the deleted 3 to reach 4 and then finds
        // nothing; going backwards reaches 1 and then nothing.
        QTest::newRow("off stops at either end") << 0 << QList<qint64>{4, 0} << QList<qint64>{1, 0};
        // Past 4 the queue wraps to 1 and then 2; backwards it goes from 1 round to 4, then to 2.
        QTest::newRow("all wraps round") << 1 << QList<qint64>{4, 1, 2} << QList<qint64>{1, 4, 2};
        QTest::newRow("one stays on the current") << 2 << QList<qint64>{2, 2} << QList<qint64>{2, 2};
    }
    void linearStepsFollowTheRepeatMode()
    {
        QFETCH(int, repeatCycles);
        QFETCH(QList<qint64>, forwards);
        QFETCH(QList<qint64>, backwards);
        QueueFolder f;
        PlaybackQueueService queue;
        queue.setQueue(f.clips({1, 2, 3, 4}), 1);
        f.remove(3);
        for (int i = 0; i < repeatCycles; ++i)
            queue.cycleRepeatMode();
        QCOMPARE(stepping(queue, int(forwards.size()), true), forwards);
        // Stepping back starts from wherever the forward steps left it.
        queue.setQueue(f.clips({1, 2, 4}), 1);
        // Setting a new queue keeps the repeat mode, so the backward steps run under the same
        // mode, from download 2 again.
        QCOMPARE(stepping(queue, int(backwards.size()), false), backwards);
    }

    void theEndsAndFlagsWithRepeatOff()
    {
        QueueFolder f;
        PlaybackQueueService queue;
        queue.setQueue(f.clips({1, 2}), 1);
        QVERIFY(!queue.hasNext() && queue.hasPrevious());
        // A step that finds nothing leaves the current index where it was.
        QVERIFY(!queue.next());
        QCOMPARE(queue.currentIndex(), 1);
        QCOMPARE(idOf(queue.previous()), qint64(1));
        QVERIFY(queue.hasNext() && !queue.hasPrevious());
        QVERIFY(!queue.previous());
        QCOMPARE(queue.currentIndex(), 0);
    }

    void repeatOneGivesNothingOnceTheFileIsGone()
    {
        QueueFolder f;
        PlaybackQueueService queue;
        queue.setQueue(f.clips({1, 2}), 0);
        queue.cycleRepeatMode();
        QCOMPARE(queue.cycleRepeatMode(), QueueRepeatMode::repeatOne);
        f.remove(1);
        QVERIFY(!queue.next() && !queue.previous());
        // Under repeat one the flags do not look at the file, so they stay true even though both
        // steps just gave nothing.
        QVERIFY(queue.hasNext() && queue.hasPrevious());
        QCOMPARE(queue.cycleRepeatMode(), QueueRepeatMode::off);
    }

    // A new cycle starts with the item playing and no way back; every item
    // comes once per cycle.
    void shuffleStartsWithTheCurrentItem_data()
    {
        QTest::addColumn<bool>("repeatAll");
        QTest::newRow("repeat off") << false;
        QTest::newRow("repeat all") << true;
    }
    void shuffleStartsWithTheCurrentItem()
    {
        QFETCH(bool, repeatAll);
        QueueFolder f;
        PlaybackQueueService queue;
        queue.setQueue(f.clips({1, 2, 3, 4, 5}), 2);
        if (repeatAll)
            queue.cycleRepeatMode();
        queue.setShuffle(true);
        // Holds under repeat all too: a shuffled cycle does not wrap backwards.
        QVERIFY(!queue.hasPrevious());
        QVERIFY(!queue.previous());
        QCOMPARE(queue.currentIndex(), 2);
        // Four steps use up the other items of the five. Their order is random, hence the sort
        // before comparing.
        QList<qint64> cycle = stepping(queue, 4, true);
        QVERIFY(queue.hasPrevious());
        std::sort(cycle.begin(), cycle.end());
        QCOMPARE(cycle, (QList<qint64>{1, 2, 4, 5}));
        // The cycle is spent here, so only repeat all, which opens another, has a next item.
        QCOMPARE(queue.hasNext(), repeatAll);
    }

    // After the last of a cycle, repeat all picks a different playable item,
    // whatever the random draws say.
    void aNewShuffledCycleNeverRepeatsTheLastItem_data()
    {
        QTest::addColumn<int>("draw");
        for (int draw = 0; draw < 3; ++draw)
            QTest::newRow(qPrintable(QStringLiteral("draw %1").arg(draw))) << draw;
    }
    void aNewShuffledCycleNeverRepeatsTheLastItem()
    {
        QFETCH(int, draw);
        QueueFolder f;
        // A fixed random source replaces the default one, so each row gives the same order on
        // every run.
        PlaybackQueueService queue(std::make_shared<test::FixedRandom>(draw));
        queue.setQueue(f.clips({1, 2, 3}), 0);
        queue.cycleRepeatMode();
        queue.setShuffle(true);
        // Download 1 opens the cycle, so two steps finish it and the next one must open a new
        // cycle.
        const QList<qint64> first = stepping(queue, 2, true);
        const qint64 last = first.last();
        const qint64 opening = idOf(queue.next());
        QVERIFY(opening != 0 && opening != last);
        // A new cycle drops the way back into the old one.
        QVERIFY(!queue.hasPrevious());
        f.remove(1);
        f.remove(2);
        f.remove(3);
        // Repeat all must give up once no file is left, instead of looking for a playable item
        // forever.
        QVERIFY(!queue.next());
    }

    void theOnlyPlayableItemOpensTheNextShuffledCycle()
    {
        QueueFolder f;
        PlaybackQueueService queue;
        queue.setQueue(f.clips({1, 2}), 0);
        queue.cycleRepeatMode();
        queue.setShuffle(true);
        // With 2 gone the rule against repeating the last item has no other choice, so 1 follows
        // itself.
        f.remove(2);
        QCOMPARE(idOf(queue.next()), qint64(1));
        QCOMPARE(idOf(queue.next()), qint64(1));
    }

    void playNextMovesWithoutDuplicating()
    {
        QueueFolder f;
        PlaybackQueueService queue;
        queue.setQueue(f.clips({1, 2, 3, 4}), 2);
        // Asking for the current item to play next leaves the order alone.
        queue.playNext(f.clip(3));
        QCOMPARE(idsOf(queue.items()), (QList<qint64>{1, 2, 3, 4}));
        // Download 1 moves from before the current item to just after it, so the index of the
        // current download 3 drops from 2 to 1.
        queue.playNext(f.clip(1));
        QCOMPARE(idsOf(queue.items()), (QList<qint64>{2, 3, 1, 4}));
        QCOMPARE(queue.currentIndex(), 1);
        QCOMPARE(idOf(queue.next()), qint64(1));
        DownloadEntity gone = f.clip(9);
        f.remove(9);
        queue.playNext(gone);
        QCOMPARE(queue.items().size(), 4);
    }

    void playNextComesNextInShuffleToo()
    {
        QueueFolder f;
        PlaybackQueueService queue;
        queue.setQueue(f.clips({1, 2, 3, 4, 5}), 0);
        queue.setShuffle(true);
        // Moves off download 1, which has then already had its turn in this cycle; asking for it
        // next must bring it back anyway.
        queue.next();
        queue.playNext(f.clip(1));
        QCOMPARE(idOf(queue.next()), qint64(1));
        queue.playNext(f.clip(8));
        QCOMPARE(idOf(queue.next()), qint64(8));
    }

    void addToQueueAppendsOnlyNewPlayableItems()
    {
        QueueFolder f;
        PlaybackQueueNotifier queue;
        QSignalSpy published(&queue, &PlaybackQueueNotifier::changed);
        // The first item added to an empty queue becomes the current one.
        queue.addToQueue(f.clip(1));
        QCOMPARE(queue.currentIndex(), 0);
        queue.addToQueue(f.clip(1));
        DownloadEntity running = f.clip(2);
        running.status = DownloadStatus::failed;
        queue.addToQueue(running);
        queue.addToQueue(f.clip(3, QStringLiteral("photo.jpg")));
        QCOMPARE(queue.downloadIds(), (QList<qint64>{1}));
        // Every call publishes, even the three that added nothing.
        QCOMPARE(published.count(), 4);
        queue.toggleShuffle();
        queue.addToQueue(f.clip(4));
        // Added under shuffle, download 4 joins the running cycle and is the only item left in it.
        // After this step the cycle is over, and with repeat off nothing follows.
        QCOMPARE(queue.next()->id, qint64(4));
        const PlaybackQueueState state = queue.state();
        QVERIFY(state.isNotEmpty() && state.shuffleEnabled && state.hasPrevious && !state.hasNext);
        QCOMPARE(state.currentIndex, 1);
    }

    void jumpToAndRestoreMoveTheCurrentItem()
    {
        QueueFolder f;
        PlaybackQueueNotifier queue;
        queue.setQueue(f.clips({1, 2, 3}));
        f.remove(3);
        QVERIFY(!queue.jumpTo(2));
        QVERIFY(!queue.jumpTo(7));
        QCOMPARE(queue.jumpTo(1)->id, qint64(2));
        // Restoring skips the file test: it puts back what was current before.
        queue.restoreCurrentIndex(2);
        QCOMPARE(queue.currentDownloadId(), std::optional<qint64>(3));
        // Valid indexes are 0 to 2; anything outside is ignored and the current item stays.
        queue.restoreCurrentIndex(3);
        queue.restoreCurrentIndex(-1);
        QCOMPARE(queue.currentIndex(), 2);
        queue.toggleShuffle();
        // Jumping under shuffle starts a cycle at the chosen item. As the file of 3 is still gone,
        // the next item is 2 whatever the shuffled order.
        queue.jumpTo(0);
        QVERIFY(!queue.hasPrevious());
        QCOMPARE(queue.next()->id, qint64(2));
    }
};

KORVEL_TEST_CLASS(PlaybackQueueTest);
#include "tst_playback_queue.moc"
