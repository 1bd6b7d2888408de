/*
 * Drives the overlay playback host with a fake player, queue and view, and reads what the host did
 * from one shared log. The fixture owns the log, the queue position and the host, while the fakes
 * write into the fixture by reference or pointer. A test sets the fixture's answers, hands the
 * host a player through show, then emits a completion or calls close. Because the fakes share one
 * log, comparing it checks the order of steps across all three.
 */
#include "features/shell/presentation/overlay_playback_host.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A player that plays nothing: it reports what it is told.
class FakePlayer final : public HostPlayer {
public:
    // Has to be set before pause is called, which writes through it unchecked; the fixture's show
    // does so.
    QStringList* log = nullptr;
    qint64 position = 0;
    qint64 duration = 0;
    bool disposed = false;
    QCoro::Task<> pause() override
    {
        *log << QStringLiteral("pause");
        co_return;
    }
    QCoro::Task<> play() override { co_return; }
    qint64 positionMs() const override
    {
        // Stands in for a player that was torn down while the host still holds it.
        if (disposed)
            throw std::runtime_error("Player has been disposed");
        return position;
    }
    // Going through positionMs makes the duration throw as well once the player is disposed.
    qint64 durationMs() const override { return positionMs() >= 0 ? duration : 0; }
};

DownloadEntity download(qint64 id)
{
    DownloadEntity row;
    row.id = id;
    row.filename = QStringLiteral("clip%1.mp4").arg(id);
    return row;
}

// The queue 6, 7, 8, 9 playing 7, and a surface that answers as told.
struct OverlayFixture {
    QStringList log;
    QList<qint64> queue{6, 7, 8, 9};
    // An index into queue, not an id: 1 means that 7 is playing.
    int current = 1;
    PlaybackSurfaceRouteOutcome outcome = PlaybackSurfaceRouteOutcome::routed;
    bool movedByUser = false;
    // Declared last so that it is destroyed first, while the log and queue fields its fakes refer
    // to still exist.
    std::unique_ptr<OverlayPlaybackHost> host;

    OverlayFixture();

    std::shared_ptr<FakePlayer> show(qint64 id)
    {
        auto player = std::make_shared<FakePlayer>();
        player->log = &log;
        // The third value is the player's key, here the id as text, and comes back in the log as
        // "disposed 7".
        host->setState(OverlayPlayback{player, download(id), QString::number(id)});
        return player;
    }
};

// The fixture's queue: advances through its ids and routes as told.
class OverlayQueue final : public OverlayPlayQueue {
public:
    explicit OverlayQueue(OverlayFixture& f)
        : m_f(f)
    {
    }
    void markPlaybackEnded(qint64 id) override { m_f.log << QStringLiteral("ended %1").arg(id); }
    std::optional<DownloadEntity> next() override
    {
        // With four ids, index 3 is the end: 3 + 1 >= 4 gives no next item and leaves the index
        // alone.
        if (m_f.current + 1 >= m_f.queue.size())
            return std::nullopt;
        ++m_f.current;
        return download(m_f.queue[m_f.current]);
    }
    std::optional<qint64> currentId() const override { return m_f.queue.value(m_f.current); }
    QList<qint64> queuedIds() const override { return m_f.queue; }
    void restoreIndex(int index) override
    {
        m_f.current = index;
        m_f.log << QStringLiteral("restored %1").arg(index);
    }
    QCoro::Task<PlaybackSurfaceRouteOutcome> routeToActiveOverlay(DownloadEntity next) override
    {
        m_f.log << QStringLiteral("route %1").arg(next.id);
        // Moves the index while the route is still being answered, as if the user had picked 9 in
        // the meantime.
        if (m_f.movedByUser)
            m_f.current = 3;
        co_return m_f.outcome;
    }
    void saveResumePoint(qint64 id, qint64 position, qint64) override
    {
        m_f.log << QStringLiteral("resume %1 at %2").arg(id).arg(position);
    }

private:
    OverlayFixture& m_f;
};

// The fixture's view: records each step of a close.
class OverlayView final : public OverlaySurface {
public:
    explicit OverlayView(QStringList& log)
        : m_log(log)
    {
    }
    void clear() override { m_log << QStringLiteral("cleared"); }
    QCoro::Task<> waitForUnmount() override
    {
        m_log << QStringLiteral("unmounted");
        co_return;
    }
    void disposePlayer(const QString& key) override { m_log << QStringLiteral("disposed ") + key; }

private:
    QStringList& m_log;
};

// Defined down here because it creates OverlayQueue and OverlayView, which are declared after the
// fixture. The log is already constructed when its reference is taken, as it is declared before
// the host.
OverlayFixture::OverlayFixture()
    : host(std::make_unique<OverlayPlaybackHost>(QStringLiteral("video"), std::make_shared<OverlayQueue>(*this),
                                                 std::make_shared<OverlayView>(log)))
{
}

} // namespace

class OverlayPlaybackHostTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void eachCompletionAdvancesTheQueueOnce()
    {
        OverlayFixture f;
        auto player = f.show(7);
        Q_EMIT player->completedChanged(true);
        // A repeated signal for the same ending must not skip an item: the log holds one "ended 7"
        // and one "route 8", and no route to 9.
        Q_EMIT player->completedChanged(true);
        QTRY_VERIFY(!f.host->advancing());
        QCOMPARE(f.log, (QStringList{"ended 7", "route 8"}));
        // Going back to not completed arms the host again, so the next completion moves on from 8
        // to 9.
        Q_EMIT player->completedChanged(false);
        Q_EMIT player->completedChanged(true);
        QTRY_COMPARE(f.log.count(QStringLiteral("route 9")), 1);
    }

    void aReplacedPlayersLateCompletionDoesNothing()
    {
        OverlayFixture f;
        auto old = f.show(7);
        f.show(8);
        Q_EMIT old->completedChanged(true);
        // The signal may have no listener any more, so the handler is also called directly with
        // the old playback. The empty log shows that not even "ended 7" was marked.
        waitTask(f.host->handleCompleted(OverlayPlayback{old, download(7), QStringLiteral("7")}));
        QVERIFY(f.log.isEmpty());
    }

    void theLastItemEndsPlaybackWithoutARoute()
    {
        OverlayFixture f;
        f.current = 3;
        auto player = f.show(9);
        Q_EMIT player->completedChanged(true);
        QTRY_VERIFY(!f.host->advancing());
        QCOMPARE(f.log, QStringList{"ended 9"});
    }

    void anUnplayableNextItemRollsTheQueueBack_data()
    {
        QTest::addColumn<bool>("movedByUser");
        QTest::addColumn<int>("current");
        // The item 7 at index 1 ends and next moves the index to 2. The route then answers
        // unavailable, so the index has to return to 1.
        QTest::newRow("back to the finished item") << false << 1;
        // Here the index becomes 3 during the route, no longer the 2 the host had advanced to, so
        // restoring 1 would undo the user's choice.
        QTest::newRow("the user's pick wins") << true << 3;
    }
    void anUnplayableNextItemRollsTheQueueBack()
    {
        QFETCH(bool, movedByUser);
        QFETCH(int, current);
        OverlayFixture f;
        f.outcome = PlaybackSurfaceRouteOutcome::unavailable;
        f.movedByUser = movedByUser;
        auto player = f.show(7);
        Q_EMIT player->completedChanged(true);
        QTRY_VERIFY(!f.host->advancing());
        QCOMPARE(f.current, current);
    }

    void closingSavesPausesUnmountsThenDisposes()
    {
        OverlayFixture f;
        auto player = f.show(7);
        player->position = 4200;
        player->duration = 60000;
        QVERIFY(waitTask(f.host->close()));
        // The position is saved while the player can still report it, and the player is disposed
        // only after the view has unmounted, so nothing on screen still uses it.
        QCOMPARE(f.log, (QStringList{"resume 7 at 4200", "pause", "cleared", "unmounted", "disposed 7"}));
        QVERIFY(!f.host->state());

        OverlayFixture empty;
        empty.show(8);
        QVERIFY(waitTask(empty.host->close()));
        // No duration, no resume point.
        QCOMPARE(empty.log.first(), QStringLiteral("pause"));

        OverlayFixture gone;
        auto disposed = gone.show(9);
        // Reading the position now throws. The close must still succeed and go on to pause, with
        // no resume point saved.
        disposed->disposed = true;
        QVERIFY(waitTask(gone.host->close()));
        QCOMPARE(gone.log.first(), QStringLiteral("pause"));
    }
};

KORVEL_TEST_CLASS(OverlayPlaybackHostTest);
#include "tst_overlay_playback_host.moc"
