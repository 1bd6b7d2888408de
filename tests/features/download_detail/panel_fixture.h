/*
 * Gives tests of PanelPlayerModel and the panel's tabs their surroundings without any real
 * playback. A model built by `open()` asks `Players` for its player and gets a PanelFakePlayer,
 * which the fixture also keeps in `players`; whatever the model hands on to other views goes
 * through `Handoffs` into the fixture's fields, where a test reads it. Time and frames stand still
 * until the test moves them, through `timers` and `drawFrames()`. Both helper classes hold a plain
 * reference to the fixture, so it has to outlive the models opened from it. Set `hangingOpens` and
 * `openFailure` before a player is created, because each player takes its own copy then.
 */
#pragma once

#include "core/storage/preferences/preference_store.h"
#include "detail_fakes.h"
#include "features/download_detail/presentation/panel_player_model.h"
#include "features/download_detail/presentation/panel_player_source.h"
#include "features/download_detail/presentation/panel_tabs_model.h"
#include "features/download_detail/presentation/panel_track_source.h"
#include "features/playback_state/domain/host_player.h"
#include "features/playback_state/presentation/playback_queue_notifier.h"
#include "features/playback_state/domain/player_manager.h"
#include "features/playback_state/domain/watch_progress_service.h"
#include "support/manual_clock.h"
#include "support/task_wait.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace korvel::test {

using namespace std::chrono_literals;

// Tracks as the test sets them, with a stream it fires by hand.
class FakeTrackSource final : public PanelTrackSource {
public:
    PanelTracks shown;
    mutable QObject stream;

    PanelTracks tracks(PipPlayer&) const override { return shown; }
    QMetaObject::Connection watch(PipPlayer&, QObject* context, std::function<void()> changed) const override
    {
        // The connection belongs to `context`: once that object is destroyed, `changed` is no
        // longer called, even if the returned connection is never cut.
        return QObject::connect(&stream, &QObject::objectNameChanged, context, std::move(changed));
    }
    // setObjectName signals only when the name really changes, so each call adds one more "+": "",
    // then "+", then "++". Setting a fixed name would fire the first time only. `shown` is not
    // sent along, so set it before publishing.
    void publish() { stream.setObjectName(stream.objectName() + QStringLiteral("+")); }
};

// The tabs' parts over `queue` and `panel`, with no track chosen, the tracks
// of `tracks` and rows read whole from `stored`.
inline PanelTabsModel::Deps fakeTabsDeps(std::shared_ptr<PlaybackQueueNotifier> queue,
                                         std::shared_ptr<RightPanelNotifier> panel,
                                         std::shared_ptr<const PanelTrackSource> tracks = std::make_shared<FakeTrackSource>(),
                                         std::shared_ptr<StoredDownloadRows> stored = std::make_shared<FakeStoredRows>()) {
    // Two separate cells, so choosing a track in one leaves the other at "no". The values fill
    // Deps in the order its members are declared.
    return {std::move(queue), std::move(panel), std::make_shared<StateCell<PipTrack>>(PipTrack{QStringLiteral("no")}),
            std::make_shared<StateCell<PipTrack>>(PipTrack{QStringLiteral("no")}), std::move(tracks), std::move(stored)};
}

// A player that plays nothing: it keeps what it is told, and its opens can
// hang (on the test's timers) or fail.
class PanelFakePlayer final : public PipPlayer {
public:
    PanelFakePlayer(std::shared_ptr<TimerSource> timers, bool hang, QString failure)
        : m_timers(std::move(timers))
        , m_hang(hang)
        , m_failure(std::move(failure))
    {
    }

    bool disposedFlag = false;
    bool opening = false;
    QString openedPath;
    // Every target in the order asked, while `position` keeps only the last. Nothing is clamped to
    // `length`.
    QList<qint64> seeks;
    qint64 position = 0;
    qint64 length = 60'000;
    // Stays -1 until setVolume is called, which tells a volume never applied from one set to 0;
    // `engineRate` works alike.
    double engineVolume = -1;
    double engineRate = -1;
    bool isPlaying = false;
    PipTrack audio{u"no"_qs};
    PipTrack subtitle{u"no"_qs};

    QCoro::Task<> pause() override
    {
        setPlaying(false);
        co_return;
    }
    QCoro::Task<> play() override
    {
        setPlaying(true);
        co_return;
    }
    qint64 positionMs() const override { return position; }
    qint64 durationMs() const override { return length; }
    bool playing() const override { return isPlaying; }
    double volume() const override { return engineVolume; }
    double rate() const override { return engineRate; }
    QCoro::Task<> setVolume(double volume) override
    {
        engineVolume = volume;
        co_return;
    }
    QCoro::Task<> setRate(double rate) override
    {
        engineRate = rate;
        co_return;
    }
    QCoro::Task<> seek(qint64 positionMs) override
    {
        seeks << positionMs;
        position = positionMs;
        co_return;
    }
    QCoro::Task<> open(QString path) override
    {
        // Set before the wait and never cleared, so it means an open was begun. `openedPath` is
        // filled only at the end: during a hang `opening` is true and the path is still empty.
        opening = true;
        if (m_hang) {
            // An hour on the test's timers, so the open stays suspended until the test advances
            // them that far.
            auto waiting = m_timers->delay(std::chrono::hours(1));
            co_await std::move(waiting);
        }
        // Checked after the wait, so a player that both hangs and fails throws only once its hour
        // is over. The exception travels in the task to whoever awaits it.
        if (!m_failure.isEmpty())
            throw std::runtime_error(m_failure.toStdString());
        openedPath = path;
    }
    PipTrack audioTrack() const override { return audio; }
    PipTrack subtitleTrack() const override { return subtitle; }
    QStringList audioTrackIds() const override { return {}; }
    QStringList subtitleTrackIds() const override { return {}; }
    QCoro::Task<> selectAudioTrack(PipTrack track) override
    {
        // Throws before `audio` is touched, so a refused choice leaves the old track in place.
        refuseOnceDisposed();
        audio = std::move(track);
        co_return;
    }
    QCoro::Task<> selectSubtitleTrack(PipTrack track) override
    {
        refuseOnceDisposed();
        subtitle = std::move(track);
        co_return;
    }
    // Only sets a flag. The fixture's `players` list still owns the object, so a test can read the
    // flag after the model has let go of its player.
    void dispose() override { disposedFlag = true; }
    // Signals on every call, even when the value stays the same. A test may call it directly to
    // act as a player that starts or stops by itself.
    void setPlaying(bool playing)
    {
        isPlaying = playing;
        Q_EMIT playingChanged(playing);
    }

private:
    void refuseOnceDisposed() const
    {
        if (disposedFlag)
            throw std::runtime_error("Player has been disposed");
    }

    std::shared_ptr<TimerSource> m_timers;
    bool m_hang;
    QString m_failure;
};

// The panel's surroundings: a real preference file, the real registry,
// surface and watch progress, and frames the test draws by hand.
struct PanelFixture {
    // Members are destroyed in reverse order, so the folder declared first is removed last, after
    // the fixture has dropped its hold on the preferences stored in it.
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Takes `clock`, and `registry` below takes `timers`, so these three must stay declared in
    // this order.
    std::shared_ptr<ManualTimerSource> timers = std::make_shared<ManualTimerSource>(clock);
    std::shared_ptr<PreferenceStore> preferences;
    std::shared_ptr<PlayerManager> registry = std::make_shared<PlayerManager>(timers);
    std::shared_ptr<PlaybackSurfaceSessionNotifier> session = std::make_shared<PlaybackSurfaceSessionNotifier>();
    std::shared_ptr<PlayerPrefsService> prefs;
    std::shared_ptr<WatchProgressService> progress;
    std::shared_ptr<PlaybackQueueNotifier> queue = std::make_shared<PlaybackQueueNotifier>();
    std::shared_ptr<ManualFrames> frames = std::make_shared<ManualFrames>();
    std::vector<std::shared_ptr<PanelFakePlayer>> players;
    // Opens that hang, from the first; a failure every open gives.
    int hangingOpens = 0;
    QString openFailure;
    // Also the answer to `miniPlayerOpen()`: setting it acts as an open floating video, resetting
    // it as a closed one.
    std::optional<MiniVideoPlayerState> miniPlayer;
    // Kept, not run. The test calls it to act as the full player closing, with a result or with
    // std::nullopt.
    std::function<void(std::optional<PlayerHandoffResult>)> fullPlayerClosed;
    QList<qint64> shownNext;
    // What went to the full player's own open, the file manager and the image viewer.
    QList<qint64> fullPlayerFor;
    QList<qint64> revealed;
    QList<qint64> imageViewerFor;
    DownloadEntity download;

    PanelFixture()
    {
        // Waits for the store to open, since `prefs` and `progress` are built on it; that is why
        // these are made here and not by initializers.
        preferences = waitTask(PreferenceStore::openInFolder(dir.path()));
        prefs = std::make_shared<PlayerPrefsService>(preferences);
        progress = std::make_shared<WatchProgressService>(preferences, clock, [](qint64) {});
        download.id = 7;
        download.url = u"https://example.com/watch?v=7"_qs;
        download.savePath = dir.path();
        // The space, "#" and "%" catch a path pasted into a URL unescaped: "#" would start a
        // fragment and cut the name off after "clip ".
        download.filename = u"clip #1 100%.mp4"_qs;
        QFile file(dir.filePath(download.filename));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    // What still waits on the test's timers (a hung open, a guarded step)
    // ends now, as it would in time in the app, so no suspended work outlives the test.
    ~PanelFixture()
    {
        // Two hours outlast the one-hour hang in PanelFakePlayer::open. This runs in the
        // destructor's body, while the timers and players still exist, and the event loop then
        // delivers what was queued.
        timers->advance(std::chrono::hours(2));
        QCoreApplication::processEvents();
    }

    PanelPlayerModel::Deps deps()
    {
        PanelPlayerModel::Deps deps;
        deps.players = std::make_shared<Players>(*this);
        deps.registry = registry;
        deps.session = session;
        deps.prefs = prefs;
        deps.progress = progress;
        deps.queue = queue;
        deps.timers = timers;
        deps.frames = frames;
        // One object fills all five roles. Each call makes new helpers, but they write to the same
        // fixture, so several models share its records, registry, session and queue.
        const auto handoffs = std::make_shared<Handoffs>(*this);
        deps.next = handoffs;
        deps.miniPlayerPresence = handoffs;
        deps.miniPlayerOpener = handoffs;
        deps.fullPlayer = handoffs;
        deps.desktop = handoffs;
        return deps;
    }

    std::unique_ptr<PanelPlayerModel> open(PanelPlayerModel::Start start = {})
    {
        return std::make_unique<PanelPlayerModel>(deps(), download, start);
    }

    // Draws frames until nothing more waits for one.
    void drawFrames()
    {
        // endFrame empties the list before running it, so work that asks for another frame lands
        // in the next round. Processing events lets queued work ask too. After five rounds it
        // stops, so work that keeps asking cannot loop forever.
        for (int i = 0; i < 5 && !frames->pending.empty(); ++i) {
            frames->endFrame();
            QCoreApplication::processEvents();
        }
    }

    // Fake players: the first `hangingOpens` hang, each fails with `openFailure`.
    class Players final : public PanelPlayerSource {
    public:
        explicit Players(PanelFixture& fixture)
            : m_fixture(fixture)
        {
        }
        std::shared_ptr<PipPlayer> createPlayer(bool) override
        {
            auto& f = m_fixture;
            // Counts the players made before this one. With `hangingOpens` 1 the first sees 0 < 1
            // and hangs, the second sees 1 < 1 and opens.
            const bool hang = int(f.players.size()) < f.hangingOpens;
            f.players.push_back(std::make_shared<PanelFakePlayer>(f.timers, hang, f.openFailure));
            return f.players.back();
        }

    private:
        PanelFixture& m_fixture;
    };

    // The next download, the floating video, the full player and the desktop,
    // kept in the fixture's fields.
    class Handoffs final : public NextDownloadShower,
                           public MiniPlayerPresence,
                           public MiniPlayerOpener,
                           public FullPlayerOpener,
                           public DesktopFileOpener {
    public:
        explicit Handoffs(PanelFixture& fixture)
            : m_fixture(fixture)
        {
        }
        void showNext(const DownloadEntity& next) override { m_fixture.shownNext << next.id; }
        bool miniPlayerOpen() const override { return m_fixture.miniPlayer.has_value(); }
        void openMiniPlayer(MiniVideoPlayerState state) override { m_fixture.miniPlayer = std::move(state); }
        void openFullPlayer(DownloadEntity, std::shared_ptr<PipPlayer>, qint64, bool,
                            std::function<void(std::optional<PlayerHandoffResult>)> closed) override
        {
            // Only the callback is kept; the download, player, position and flag passed along are
            // dropped.
            m_fixture.fullPlayerClosed = std::move(closed);
        }
        void openPlayerFor(const DownloadEntity& download) override { m_fixture.fullPlayerFor << download.id; }
        void revealFile(const DownloadEntity& download) override { m_fixture.revealed << download.id; }
        void openImageViewer(const DownloadEntity& download) override { m_fixture.imageViewerFor << download.id; }

    private:
        PanelFixture& m_fixture;
    };

    // The newest player, or null while the model has not asked for one.
    std::shared_ptr<PanelFakePlayer> last() const { return players.empty() ? nullptr : players.back(); }
};


} // namespace korvel::test
