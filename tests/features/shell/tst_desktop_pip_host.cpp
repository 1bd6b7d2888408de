/*
 * Runs a DesktopPipHost against fake ports and checks the exact order of the calls it makes on
 * them. Fixture owns one string log, and the fake player, window, video, registry, main window and
 * queue append to it, so a single list shows how steps on different ports interleave. A test sets
 * the fixture's fields, drives the host through an entry, a state or a terminal event, and then
 * compares the log. The adapters hold a reference to their Fixture and read its fields at call
 * time, so a change made halfway through a test takes effect at the next call.
 */
#include "features/shell/presentation/desktop_pip_host.h"
#include "support/task_wait.h"
#include "support/test_registry.h"

#include <QTest>

using namespace korvel;
using namespace korvel::test;

namespace {

// A player that plays nothing: it records what it is told into a shared log.
class FakePipPlayer final : public PipPlayer {
public:
    QString name;
    // Not owned and null until the Fixture constructor sets it; record() dereferences it without a
    // check, so a player used outside a Fixture needs its own log first.
    QStringList* log = nullptr;
    qint64 position = 0;
    bool isPlaying = false;
    bool disposed = false;
    // Where a seek lands; none lands where asked.
    std::optional<qint64> seekLandsAt;
    PipTrack audio;
    PipTrack subtitle{QStringLiteral("no"), false};
    // The ids a reopened file offers. Remembered track "2" is found here, while "5" and "9" are
    // not and fall back to automatic.
    QStringList audioIds{QStringLiteral("1"), QStringLiteral("2")};
    QStringList subtitleIds{QStringLiteral("1")};

    // Prefixes the player's name, so "host pause" and "fresh pause" stay distinct in the shared
    // log.
    void record(const QString& what) { *log << name + QLatin1Char(' ') + what; }
    QCoro::Task<> pause() override
    {
        isPlaying = false;
        record(QStringLiteral("pause"));
        co_return;
    }
    QCoro::Task<> play() override
    {
        isPlaying = true;
        record(QStringLiteral("play"));
        co_return;
    }
    qint64 positionMs() const override { return position; }
    qint64 durationMs() const override { return 60000; }
    bool playing() const override { return isPlaying; }
    // Volume 80 and rate 1.5 differ from the 60 and 2 that windowState() reports, so a logged
    // "volume 60" can only have come from the window.
    double volume() const override { return 80; }
    double rate() const override { return 1.5; }
    QCoro::Task<> setVolume(double v) override
    {
        // The default number format drops a trailing fraction: 60.0 is logged as "volume 60", the
        // form the expected lists use.
        record(QStringLiteral("volume %1").arg(v));
        co_return;
    }
    QCoro::Task<> setRate(double r) override
    {
        record(QStringLiteral("rate %1").arg(r));
        co_return;
    }
    QCoro::Task<> seek(qint64 target) override
    {
        // Logs the position asked for, not the one reached. With seekLandsAt at 0, a seek to 30000
        // logs "seek 30000" but leaves position at 0, which the caller can notice through
        // positionMs().
        record(QStringLiteral("seek %1").arg(target));
        position = seekLandsAt.value_or(target);
        co_return;
    }
    QCoro::Task<> open(QString path) override
    {
        record(QStringLiteral("open ") + path);
        co_return;
    }
    PipTrack audioTrack() const override
    {
        if (disposed)
            throw std::runtime_error("Player has been disposed");
        return audio;
    }
    PipTrack subtitleTrack() const override { return subtitle; }
    QStringList audioTrackIds() const override { return audioIds; }
    QStringList subtitleTrackIds() const override { return subtitleIds; }
    void dispose() override { disposed = true; }
    QCoro::Task<> selectAudioTrack(PipTrack track) override
    {
        // The suffix separates a URI track from an embedded one with the same id: "audio 2"
        // against "audio dub.m4a uri".
        record(QStringLiteral("audio %1%2").arg(track.id, track.isUri ? QStringLiteral(" uri") : QString()));
        co_return;
    }
    QCoro::Task<> selectSubtitleTrack(PipTrack track) override
    {
        record(QStringLiteral("subtitle ") + track.id);
        co_return;
    }
};

// The window: opens as told, records the ends it is asked for.
class FakePipWindow final : public DesktopPipWindow {
public:
    QStringList* log = nullptr;
    bool active = false;
    // Null means open() succeeds; otherwise it is the exception that open() ends with.
    std::exception_ptr openFailure;
    // Stays empty until open() is called, so it also tells whether the host got as far as starting
    // the window.
    std::optional<DesktopPipLaunchRequest> opened;
    bool isActive() const override { return active; }
    // The fixed id matches the one in bindSession() and windowState(), so entered and pre-bound
    // sessions look the same to the host.
    QString createSessionId() override { return QStringLiteral("s1"); }
    QCoro::Task<> open(DesktopPipLaunchRequest request) override
    {
        opened = request;
        active = true;
        // The window must be inactive before the exception leaves, or the host would still see a
        // running session after a failed start. As this is a coroutine, the exception is stored in
        // the task and reaches whoever awaits it.
        if (openFailure) {
            active = false;
            std::rethrow_exception(openFailure);
        }
        co_return;
    }
    // Records the request but leaves the window active; the terminal event itself is delivered by
    // the tests through handleEvent().
    QCoro::Task<> requestTerminal() override
    {
        *log << QStringLiteral("window terminal");
        co_return;
    }
    // Takes the session id as given, so the log shows which session was ended, even one that is
    // not the current one.
    void completeTerminal(const QString& sessionId) override
    {
        active = false;
        *log << QStringLiteral("window completed ") + sessionId;
    }
};

// clip(7) has id 7 and file clip7.mp4 in /videos, which the tests expect to see joined as
// /videos/clip7.mp4.
DownloadEntity clip(qint64 id)
{
    DownloadEntity row;
    row.id = id;
    row.savePath = QStringLiteral("/videos");
    row.filename = QStringLiteral("clip%1.mp4").arg(id);
    return row;
}

// A host over a floating video of clip 7 playing at 12 s.
struct Fixture {
    // Declared first and so destroyed last: the fakes and adapters write here through pointers and
    // references. Those point at this very object, so a Fixture must stay where it was built.
    QStringList log;
    std::shared_ptr<FakePipWindow> window = std::make_shared<FakePipWindow>();
    std::shared_ptr<FakePipPlayer> hostPlayer = std::make_shared<FakePipPlayer>();
    std::shared_ptr<FakePipPlayer> freshPlayer = std::make_shared<FakePipPlayer>();
    // The video state the host reads and replaces through FixtureVideo. Tests also write it
    // directly, which leaves no log entry.
    std::optional<MiniVideoPlayerState> floating;
    // What happens while the main window draws a frame.
    std::function<void()> duringFrame;
    // Handed out once; a second request finds it empty until the test sets it again.
    std::optional<DownloadEntity> next;
    PlaybackSurfaceRouteOutcome outcome = PlaybackSurfaceRouteOutcome::routed;
    std::unique_ptr<DesktopPipHost> host;

    Fixture();

    // Puts the fixture in the middle of session s1 without running an entry, so the log is still
    // empty when the test's own step begins. Needs a floating video, which the constructor
    // provides.
    void bindSession()
    {
        floating->pipSessionId = QStringLiteral("s1");
        window->active = true;
    }
    // What the window reports for session s1. Callers change the copy they get for a completed
    // state or a foreign session.
    DesktopPipPlaybackState windowState(qint64 position, bool playing = false) const
    {
        DesktopPipPlaybackState state;
        state.sessionId = QStringLiteral("s1");
        state.positionMs = position;
        state.playing = playing;
        state.volume = 60;
        state.rate = 2;
        return state;
    }
};

QString surfaceName(PlaybackSurfaceKind kind)
{
    // There is no default case, so compilers that check enum switches can point out a new surface
    // kind without a name.
    switch (kind) {
    case PlaybackSurfaceKind::miniPlayer: return QStringLiteral("mini");
    case PlaybackSurfaceKind::pictureInPicture: return QStringLiteral("pip");
    case PlaybackSurfaceKind::expanded: return QStringLiteral("expanded");
    case PlaybackSurfaceKind::rightPanel: return QStringLiteral("right");
    }
    return QString();
}

// The fixture's floating video: each change and claim goes to the log.
class FixtureVideo final : public PipFloatingVideo {
public:
    explicit FixtureVideo(Fixture& f)
        : m_f(f)
    {
    }
    // Returns a copy, so a change the host makes to it counts only once it goes through
    // setState().
    std::optional<MiniVideoPlayerState> state() const override { return m_f.floating; }
    void setState(std::optional<MiniVideoPlayerState> state) override
    {
        // Stored before logging, so the entry describes the new state: "floating s1" when bound,
        // "floating unbound" without a session, "floating none" when the video is gone.
        m_f.floating = std::move(state);
        m_f.log << (m_f.floating
                        ? QStringLiteral("floating %1").arg(m_f.floating->pipSessionId.value_or(QStringLiteral("unbound")))
                        : QStringLiteral("floating none"));
    }
    void claimSurface(PlaybackSurfaceKind kind, const QString& key) override
    {
        m_f.log << QStringLiteral("claim %1 %2").arg(surfaceName(kind), key);
    }
    void releaseSurface(PlaybackSurfaceKind kind, const QString& key) override
    {
        m_f.log << QStringLiteral("release %1 %2").arg(surfaceName(kind), key);
    }
    QCoro::Task<> close(MiniVideoPlayerState) override
    {
        m_f.log << QStringLiteral("close overlay");
        co_return;
    }
    QCoro::Task<> openPlayerScreen(MiniVideoPlayerState state, bool playing) override
    {
        // The bool is formatted as a number, so a playing video at 30 s gives "player screen 30000
        // 1".
        m_f.log << QStringLiteral("player screen %1 %2").arg(state.startPositionMs).arg(playing);
        co_return;
    }

private:
    Fixture& m_f;
};

// The fixture's registry: hands out its fresh player.
class FixturePlayers final : public PipPlayers {
public:
    explicit FixturePlayers(Fixture& f)
        : m_f(f)
    {
    }
    // Returns the same object on each call, which lets tests set up the new player beforehand and
    // later check that the floating video holds it.
    std::shared_ptr<PipPlayer> create() override { return m_f.freshPlayer; }
    bool hardwareDecodeEnabled() const override { return false; }
    void registerPlayer(const QString& name, std::shared_ptr<PipPlayer>) override
    {
        m_f.log << QStringLiteral("register ") + name;
    }
    void unregisterPlayer(const QString& name) override { m_f.log << QStringLiteral("unregister ") + name; }
    void disposePlayer(const QString& name) override { m_f.log << QStringLiteral("dispose ") + name; }
    void dispose(PipPlayer& player) override
    {
        // The cast holds because the players in a Fixture are both FakePipPlayer. Logging the name
        // shows whether the old or the new player was given up.
        m_f.log << static_cast<FakePipPlayer&>(player).name + QStringLiteral(" disposed");
    }

private:
    Fixture& m_f;
};

// The fixture's main window: frames run what the test put in between.
class FixtureMainWindow final : public PipMainWindow {
public:
    explicit FixtureMainWindow(Fixture& f)
        : m_f(f)
    {
    }
    QCoro::Task<> show() override
    {
        m_f.log << QStringLiteral("show window");
        co_return;
    }
    QCoro::Task<> endOfFrame() override
    {
        m_f.log << QStringLiteral("frame");
        // Runs after "frame" is logged and before the host continues, so the hook can change state
        // at the point where a real frame would let other events in. An empty function must not be
        // called, hence the check.
        if (m_f.duringFrame)
            m_f.duringFrame();
        co_return;
    }
    // Finishes at once, so a delay the host asks for costs the test no time.
    QCoro::Task<> wait(std::chrono::milliseconds) override { co_return; }

private:
    Fixture& m_f;
};

// The fixture's queue: one next download at most, routed as told.
class FixtureQueue final : public OverlayPlayQueue {
public:
    explicit FixtureQueue(Fixture& f)
        : m_f(f)
    {
    }
    void markPlaybackEnded(qint64 id) override { m_f.log << QStringLiteral("ended %1").arg(id); }
    // Takes the item out as it returns it, so one download cannot be routed twice.
    std::optional<DownloadEntity> next() override { return std::exchange(m_f.next, std::nullopt); }
    std::optional<qint64> currentId() const override { return std::nullopt; }
    QList<qint64> queuedIds() const override { return {}; }
    void restoreIndex(int) override {}
    QCoro::Task<PlaybackSurfaceRouteOutcome> routeToActiveOverlay(DownloadEntity row) override
    {
        m_f.log << QStringLiteral("route %1").arg(row.id);
        // The outcome the host is told, whatever row it routed; it stays "routed" unless a test
        // changes it.
        co_return m_f.outcome;
    }
    void saveResumePoint(qint64, qint64, qint64) override {}

private:
    Fixture& m_f;
};

// The log pointers and names are set before the host exists, so its first call on a fake can
// already be recorded. The host player is at 12000 ms and playing, the values an entry must pick
// up.
Fixture::Fixture()
{
    window->log = &log;
    hostPlayer->log = freshPlayer->log = &log;
    hostPlayer->name = QStringLiteral("host");
    freshPlayer->name = QStringLiteral("fresh");
    hostPlayer->position = 12000;
    hostPlayer->isPlaying = true;
    floating = MiniVideoPlayerState{hostPlayer, clip(7), QStringLiteral("7"), 0, std::nullopt};
    host = std::make_unique<DesktopPipHost>(window, std::make_shared<FixtureVideo>(*this),
                                            std::make_shared<FixturePlayers>(*this),
                                            std::make_shared<FixtureMainWindow>(*this),
                                            std::make_shared<FixtureQueue>(*this));
}

} // namespace

// Qt Test runs the private slots, and a slot ending in _data supplies the rows for the test of the
// same name. Tests build their own Fixture, so no log or session carries over.
class DesktopPipHostTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Entry pauses the floating video, binds it to the session and starts the
    // window with the player's position, volume, rate and tracks.
    void entryHandsThePlayerOver()
    {
        Fixture f;
        waitTask(f.host->togglePip());
        QVERIFY(f.window->opened);
        QCOMPARE(f.window->opened->sourcePath, QStringLiteral("/videos/clip7.mp4"));
        QCOMPARE(f.window->opened->positionMs, 12000);
        // The fake's pause() clears its playing flag, and the log below shows that pause. The host
        // must therefore read the flag before pausing, or the window would start paused.
        QVERIFY(f.window->opened->playing);
        QCOMPARE(f.window->opened->rate, 1.5);
        QCOMPARE(f.log, (QStringList{"claim pip 7", "floating s1", "host pause"}));
        QVERIFY(!f.host->entering());
        // A running session is asked to end, not entered again.
        waitTask(f.host->togglePip());
        QCOMPARE(f.log.last(), QStringLiteral("window terminal"));
    }

    // A failed or cancelled start gives playback back; a player that was
    // paused stays paused.
    void failedEntryTakesPlaybackBack_data()
    {
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<bool>("wasPlaying");
        QTest::newRow("failed while playing") << false << true;
        QTest::newRow("cancelled while paused") << true << false;
    }
    void failedEntryTakesPlaybackBack()
    {
        QFETCH(bool, cancelled);
        QFETCH(bool, wasPlaying);
        Fixture f;
        f.hostPlayer->isPlaying = wasPlaying;
        f.window->openFailure = cancelled ? std::make_exception_ptr(DesktopPipStartupCancelledException("cancelled"))
                                          : std::make_exception_ptr(std::runtime_error("no window"));
        waitTask(f.host->beginEntry(*f.floating));
        // The first three steps are the entry, the last two undo it: the mini player gets the
        // surface back and the session id is cleared. Both kinds of failure must give the same
        // list.
        QStringList expected{"claim pip 7", "floating s1", "host pause", "claim mini 7", "floating unbound"};
        // Playback resumes after the surface and state are restored, and only if the video was
        // playing before the entry.
        if (wasPlaying)
            expected << QStringLiteral("host play");
        QCOMPARE(f.log, expected);
        QVERIFY(!f.host->entering());
    }

    // The window's completions advance the queue once per completion and
    // session; an unplayable next item rolls nothing forward silently.
    void completionsAdvanceTheQueueOncePerEdge()
    {
        Fixture f;
        f.bindSession();
        f.next = clip(8);
        DesktopPipPlaybackState done = f.windowState(60000);
        done.completed = true;
        f.host->handleState(done);
        // The same completion again must add nothing. The fake queue is empty by now, so a second
        // pass through the gate would show up as another "ended 7".
        f.host->handleState(done);
        // handleState() gives the test nothing to wait on, so the log is polled until the queue
        // work has run.
        QTRY_COMPARE(f.log, (QStringList{"ended 7", "route 8"}));
        // A new session starts with the gate open again.
        f.floating->pipSessionId = QStringLiteral("s2");
        // The floating video and the reported state must both carry s2, or the state would belong
        // to another session.
        done.sessionId = QStringLiteral("s2");
        f.next = clip(9);
        f.host->handleState(done);
        // The first session left two entries, so four means that the completion of s2 went through
        // as well.
        QTRY_COMPARE(f.log.size(), 4);
        QCOMPARE(f.log.last(), QStringLiteral("route 9"));
    }

    // Each way back, in the order that keeps the window drawn before the new
    // player exists and resumes only once the overlay is mounted.
    void terminalEventsHandPlaybackBack_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QStringList>("steps");
        // The steps shared by the ways back that build a new player. The window is shown and drawn
        // before the old player goes; then the new one takes over tracks, volume 60, rate 2 and
        // position 30000. It is paused before it is registered, so nothing plays until the overlay
        // is ready.
        const QStringList materialize{"show window", "frame", "unregister pip_video_7", "host disposed",
                                      "fresh open /videos/clip7.mp4", "fresh audio auto", "fresh subtitle no",
                                      "fresh volume 60", "fresh rate 2", "fresh seek 30000", "fresh pause",
                                      "register pip_video_7"};
        // Closing builds no new player: the old one receives the window's last volume, rate and
        // position, then the overlay closes.
        QTest::newRow("close") << int(DesktopPipExitAction::close) << false
                               << QStringList{"host volume 60", "host rate 2", "host seek 30000", "host pause",
                                              "close overlay", "window completed s1"};
        // The second frame is the one that draws the restored overlay; play comes after it, and
        // the session is completed last.
        QTest::newRow("restore playing") << int(DesktopPipExitAction::restoreOverlay) << true
                                         << materialize + QStringList{"claim mini 7", "floating unbound", "frame",
                                                                      "fresh play", "window completed s1"};
        QTest::newRow("restore paused") << int(DesktopPipExitAction::restoreOverlay) << false
                                        << materialize + QStringList{"claim mini 7", "floating unbound", "frame",
                                                                     "window completed s1"};
        // The name registered a moment earlier is given up again as the expanded player takes the
        // surface. There is no "fresh play" here: the playing flag goes to the player screen
        // instead.
        QTest::newRow("open player") << int(DesktopPipExitAction::openPlayer) << true
                                     << materialize + QStringList{"unregister pip_video_7", "claim expanded 7",
                                                                  "floating none", "player screen 30000 1", "frame",
                                                                  "window completed s1"};
    }
    void terminalEventsHandPlaybackBack()
    {
        QFETCH(int, action);
        QFETCH(bool, playing);
        QFETCH(QStringList, steps);
        Fixture f;
        f.bindSession();
        f.hostPlayer->audio = PipTrack{QStringLiteral("9"), false}; // gone from the reopened file
        waitTask(f.host->handleEvent({f.windowState(30000, playing), DesktopPipExitAction(action)}));
        QCOMPARE(f.log, steps);
        // Of the three actions, only a restore leaves a floating video with a new player to check.
        if (action == int(DesktopPipExitAction::restoreOverlay)) {
            QCOMPARE(f.floating->player.get(), f.freshPlayer.get());
            QCOMPARE(f.floating->startPositionMs, 30000);
        }
    }

    // A new session that takes the restored video before its first frame
    // keeps the host player paused: only the window plays.
    void aNewSessionBeforeTheFrameKeepsTheHostPaused()
    {
        Fixture f;
        f.bindSession();
        f.duringFrame = [&f] {
            // A restore draws two frames. During the first the floating video still holds the host
            // player, so this test lets only the second one, after the swap, bind the new session.
            if (f.floating && f.floating->player == f.freshPlayer)
                f.floating->pipSessionId = QStringLiteral("s2");
        };
        waitTask(f.host->handleEvent({f.windowState(30000, true), DesktopPipExitAction::restoreOverlay}));
        QVERIFY(!f.log.contains(QStringLiteral("fresh play")));
        // The old session is still completed under its own id, although s2 now holds the video.
        QCOMPARE(f.log.last(), QStringLiteral("window completed s1"));
    }

    // A seek that never lands, or an event of another session: the session
    // still ends; a failed return drops the floating video.
    void failedAndStaleEventsStillEndTheSession()
    {
        Fixture f;
        f.bindSession();
        // The fresh player stays at 0 however often it is sent to 30000, so the host tries three
        // times and then gives up on the return.
        f.freshPlayer->seekLandsAt = 0;
        waitTask(f.host->handleEvent({f.windowState(30000), DesktopPipExitAction::restoreOverlay}));
        QCOMPARE(f.log.filter(QStringLiteral("fresh seek")).size(), 3);
        QVERIFY(f.log.contains(QStringLiteral("fresh disposed")));
        QVERIFY(!f.floating);
        // The last four entries are the cleanup: the surface is released, a frame passes without
        // the video, and then the named player is disposed. The session is completed even so.
        const QStringList tail = f.log.mid(f.log.size() - 4);
        QCOMPARE(tail, (QStringList{"release pip 7", "frame", "dispose pip_video_7", "window completed s1"}));

        Fixture stale;
        stale.bindSession();
        DesktopPipPlaybackState other = stale.windowState(0);
        other.sessionId = QStringLiteral("old");
        waitTask(stale.host->handleEvent({other, DesktopPipExitAction::close}));
        // The one entry shows that an event from session "old" leaves the player, overlay and
        // surfaces of s1 alone.
        QCOMPARE(stale.log, QStringList{"window completed old"});
    }

    // The remembered tracks on return: URI tracks and "no" as they were, a
    // track the reopened file lacks becomes automatic.
    void returnTracksFallBackToAutomatic_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("isUri");
        QTest::addColumn<QString>("selected");
        QTest::newRow("kept") << QStringLiteral("2") << false << QStringLiteral("fresh audio 2");
        QTest::newRow("missing") << QStringLiteral("5") << false << QStringLiteral("fresh audio auto");
        // Neither "no" nor the URI below is among the fresh player's ids 1 and 2; they must be let
        // through before the lookup that turns "5" into "auto".
        QTest::newRow("off") << QStringLiteral("no") << false << QStringLiteral("fresh audio no");
        QTest::newRow("uri") << QStringLiteral("dub.m4a") << true << QStringLiteral("fresh audio dub.m4a uri");
    }
    void returnTracksFallBackToAutomatic()
    {
        QFETCH(QString, id);
        QFETCH(bool, isUri);
        QFETCH(QString, selected);
        Fixture f;
        waitTask(selectDesktopPipTracks(f.freshPlayer, PipTrack{id, isUri}, PipTrack{}));
        // The audio track is selected first, so the subtitle choice that follows does not matter
        // here.
        QCOMPARE(f.log.first(), selected);
    }

    // A port left out fails where the host is built, naming the one missing.
    void aMissingPortFailsAtConstruction_data()
    {
        QTest::addColumn<int>("missing");
        QTest::addColumn<QString>("name");
        // The numbers are positions in the host's constructor, and given() below uses the same
        // ones.
        QTest::newRow("window") << 0 << QStringLiteral("DesktopPipWindow");
        QTest::newRow("floating video") << 1 << QStringLiteral("PipFloatingVideo");
        QTest::newRow("players") << 2 << QStringLiteral("PipPlayers");
        QTest::newRow("main window") << 3 << QStringLiteral("PipMainWindow");
        QTest::newRow("queue") << 4 << QStringLiteral("OverlayPlayQueue");
    }
    void aMissingPortFailsAtConstruction()
    {
        QFETCH(int, missing);
        QFETCH(QString, name);
        Fixture f;
        // Passes a port through unless its number is the missing one: with missing at 2, the
        // players become a null pointer and the other four stay valid.
        const auto given = [missing](int port, auto value) { return port == missing ? nullptr : value; };
        try {
            DesktopPipHost host(given(0, f.window), given(1, std::make_shared<FixtureVideo>(f)),
                                given(2, std::make_shared<FixturePlayers>(f)),
                                given(3, std::make_shared<FixtureMainWindow>(f)),
                                given(4, std::make_shared<FixtureQueue>(f)));
            // Reached only if the constructor accepted the null port. An exception of another type
            // is not caught here and fails the test too.
            QFAIL("the host was built without a port");
        } catch (const std::invalid_argument& error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(name), error.what());
        }
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the moc output must be included after
// it, or its meta-object code would be missing at link time.
KORVEL_TEST_CLASS(DesktopPipHostTest);
#include "tst_desktop_pip_host.moc"
