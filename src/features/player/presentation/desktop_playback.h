#pragma once

#include "core/platform/timer_source.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

namespace korvel {

class DesktopPipHost;
class DesktopPipWindowService;
class FloatingVideoHost;
class MpvPlayer;
struct DownloadEntity;

// The main window's players put together: the floating video, the full
// player and the picture-in-picture window with the shell's host side
// between them.
class DesktopPlayback final : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::shared_ptr<TimerSource> timers;
        // A player with the given hardware decode switch.
        std::function<std::shared_ptr<MpvPlayer>(bool hardwareDecode)> createPlayer;
        std::function<bool()> hardwareDecodeEnabled;
        std::function<QCoro::Task<>()> showMainWindow;
        // Resumes after the main window's next frame.
        std::function<QCoro::Task<>()> endOfFrame;
    };

    explicit DesktopPlayback(Options options, QObject* parent = nullptr);
    ~DesktopPlayback() override;

    FloatingVideoHost* floatingVideo() const { return m_floating.get(); }
    DesktopPipWindowService* pipWindow() const { return m_window.get(); }
    DesktopPipHost* pipHost() const { return m_host.get(); }

    QCoro::Task<> play(DownloadEntity download);
    // The picture-in-picture shortcut.
    QCoro::Task<> togglePip();
    // Before other content comes forward: a running session hands playback back.
    QCoro::Task<> endPipSession();
    // The quit flush's step: the window's last position, volume and speed
    // go to the floating video's player, paused.
    QCoro::Task<> closePipForQuit();

private:
    std::unique_ptr<FloatingVideoHost> m_floating;
    std::shared_ptr<DesktopPipWindowService> m_window;
    std::unique_ptr<DesktopPipHost> m_host;
};

} // namespace korvel
