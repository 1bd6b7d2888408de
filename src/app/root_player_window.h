#pragma once

#include "features/player/presentation/player_host_ports.h"

namespace korvel {

class RootView;

// The root view's window as its players see it: shown through the start-up's
// host, drawn by the shell, with the snack bar's toasts. The root view
// outlives its playback.
class RootPlayerWindow final : public PlayerHostWindow {
public:
    explicit RootPlayerWindow(RootView& root)
        : m_root(root)
    {
    }

    QCoro::Task<> show() override;
    QCoro::Task<> endOfFrame() override;
    std::optional<QRect> bounds() const override;
    void showError(const QString& message) override;
    void showInfo(const QString& message) override;

private:
    RootView& m_root;
};

// The shell's right panel, following what the floating players play.
class RightPanelPlaybackFollower final : public PlaybackFollower {
public:
    explicit RightPanelPlaybackFollower(RootView& root)
        : m_root(root)
    {
    }

    void follow(const DownloadEntity& download) override;

private:
    RootView& m_root;
};

} // namespace korvel
