#pragma once

#include "core/platform/clock.h"
#include "core/platform/desktop/display_sleep_inhibitor.h"
#include "core/platform/timer_source.h"
#include "features/player/data/mpv_player.h"
#include "features/player/presentation/player_host_ports.h"
#include "features/player/presentation/player_screen_services.h"
#include "features/player/presentation/player_window_policy.h"
#include "features/player/presentation/quick_edit_state.h"
#include "features/player/presentation/video_player_screen_state.h"
#include "features/player/presentation/video_subtitle_controller.h"
#include "player_fixture.h"

#include <QCoroTimer>
#include <QStringList>
#include <stdexcept>

namespace korvel::test {

// Silent players, counted.
struct CountingPlayers final : PlayerFactory {
    int made = 0;
    QList<bool> hardwareDecodes;
    std::shared_ptr<MediaPlayer> create(bool hardwareDecode) override
    {
        ++made;
        hardwareDecodes.append(hardwareDecode);
        return silentPlayer();
    }
};

struct FixedPlayerSettings final : PlayerSettings {
    bool hardwareDecode = false;
    bool backgroundAudio = false;
    bool hardwareDecodeEnabled() const override { return hardwareDecode; }
    bool backgroundAudioEnabled() const override { return backgroundAudio; }
};

// A main window whose bounds the test sets, whose frames end on the next
// turn of the event loop, and which keeps its toasts.
struct RecordingHostWindow final : PlayerHostWindow {
    explicit RecordingHostWindow(std::shared_ptr<TimerSource> timers)
        : timers(std::move(timers))
    {
    }
    std::shared_ptr<TimerSource> timers;
    int shown = 0;
    QStringList errors;
    QStringList infos;
    QCoro::Task<> show() override
    {
        ++shown;
        co_return;
    }
    QCoro::Task<> endOfFrame() override { return timers->delay(Microseconds(0)); }
    std::optional<QRect> shownBounds;
    std::optional<QRect> bounds() const override { return shownBounds; }
    void showError(const QString& message) override { errors.append(message); }
    void showInfo(const QString& message) override { infos.append(message); }
};

struct RecordingFollower final : PlaybackFollower {
    QList<qint64> followed;
    void follow(const DownloadEntity& download) override { followed.append(download.id); }
};

// A host whose screens open nothing and close without a trace.
struct IdleScreenHost final : PlayerScreenHost {
    std::shared_ptr<MediaPlayer> createPlayer() override { return silentPlayer(); }
    void registerPlayer(const QString&, std::shared_ptr<PipPlayer>) override {}
    void unregisterPlayer(const QString&) override {}
    void disposePlayer(const QString&) override {}
    void claimSurface(PlaybackSurfaceKind, const QString&) override {}
    void releaseSurface(PlaybackSurfaceKind, const QString&) override {}
    void close(PlayerHandoffResult) override {}
    void openAudio(DownloadEntity) override {}
    void openVideo(DownloadEntity) override {}
};

// A window that never fills the screen.
struct WindowedScreen final : PlayerFullscreenWindow {
    bool isFullscreen() const override { return false; }
    QCoro::Task<> setFullscreen(bool) override { co_return; }
};

struct FixedBackgroundAudio final : BackgroundAudio {
    explicit FixedBackgroundAudio(bool allowed)
        : answer(allowed)
    {
    }
    bool answer;
    bool allowed() const override { return answer; }
};

// On a bus that is never connected: the display is never kept awake.
inline std::shared_ptr<DisplaySleepInhibitor> unconnectedDisplaySleep()
{
    return std::make_shared<DisplaySleepInhibitor>(QDBusConnection(QStringLiteral("no_bus")), QStringLiteral("Test"));
}

// The file dialog's answer, set by the test.
struct AnsweringPicker final : SubtitleFilePicker {
    std::optional<QString> answer;
    QCoro::Task<std::optional<QString>> pick(QString, QStringList) override { co_return answer; }
};

// For tests that never search online.
struct NoSubtitleSearch final : SubtitleSearchSheets {
    std::unique_ptr<SubtitleSearchSheetModel> open(QString) override
    {
        throw std::logic_error("this test has no online subtitle search");
    }
};

// The quick edits, kept in memory.
class KeptEdits final : public QuickEditConfigStore {
public:
    ConversionConfig config;
    ConversionConfig current() const override { return config; }
    void replace(ConversionConfig next) override { config = std::move(next); }
};

// A queue that records each hand-over and answers when the test says so.
class HeldQueue final : public QuickEditQueue {
public:
    struct Call {
        ConversionConfig config;
        QString input;
    };
    QList<Call> calls;
    std::exception_ptr failure;
    // Answers only after the event loop has turned.
    bool late = false;
    QCoro::Task<> addToQueue(ConversionConfig config, QString inputPath) override
    {
        calls.append({std::move(config), std::move(inputPath)});
        if (late)
            co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        if (failure)
            std::rethrow_exception(failure);
        co_return;
    }
};

} // namespace korvel::test
