/*
 * Forwards the shell's requests about video windows to a playback that it points to but does not
 * own. The coroutines start the matching playback call and wait for it, so the shell's own await
 * ends after the playback's; opening the player screen is a plain call. Once the playback is
 * destroyed the QPointer reads null, and a request then completes without doing anything.
 */
#include "features/player/wiring/playback_video_surfaces.h"

#include "features/player/presentation/desktop_playback.h"
#include "features/shell/presentation/shell_video_surfaces.h"

namespace korvel {

namespace {

class PlaybackVideoSurfaces final : public ShellVideoSurfaces {
public:
    explicit PlaybackVideoSurfaces(QPointer<DesktopPlayback> playback)
        : m_playback(std::move(playback))
    {
    }

    QCoro::Task<> togglePip() override
    {
        // A copy in the coroutine frame: after the await this wrapper touches neither its own
        // members nor the playback.
        const QPointer<DesktopPlayback> playback = m_playback;
        if (playback) {
            auto toggling = playback->togglePip();
            co_await std::move(toggling);
        }
    }
    QCoro::Task<> endPipSession() override
    {
        const QPointer<DesktopPlayback> playback = m_playback;
        if (playback) {
            auto ending = playback->endPipSession();
            co_await std::move(ending);
        }
    }
    QCoro::Task<> closePipForQuit() override
    {
        const QPointer<DesktopPlayback> playback = m_playback;
        if (playback) {
            auto closing = playback->closePipForQuit();
            co_await std::move(closing);
        }
    }
    QCoro::Task<> quiesce() override
    {
        const QPointer<DesktopPlayback> playback = m_playback;
        if (playback) {
            auto quiescing = playback->quiesceVideoSurfaces();
            co_await std::move(quiescing);
        }
    }
    void openPlayerScreen(const DownloadEntity& download) override
    {
        if (m_playback)
            m_playback->openPlayerScreen(download);
    }

private:
    // Cleared by Qt when the playback is destroyed, which is why the methods test it at each call
    // instead of once.
    QPointer<DesktopPlayback> m_playback;
};

} // namespace

std::shared_ptr<ShellVideoSurfaces> videoSurfacesOf(QPointer<DesktopPlayback> playback)
{
    return std::make_shared<PlaybackVideoSurfaces>(std::move(playback));
}

} // namespace korvel
