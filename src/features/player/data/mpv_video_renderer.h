#pragma once

#include "features/playback_state/domain/hardware_decode.h"
#include "features/player/data/render_path.h"
#include "features/player/domain/video_frame_source.h"

#include <QMutex>
#include <QSize>
#include <memory>
#include <vector>

struct mpv_handle;
class QThread;

namespace korvel {

class MpvRenderWorker;

// A player's video controller: libmpv's render context lives on a thread
// of its own, where every one of its calls runs with its own OpenGL context
// current, so no view ever renders inside the scene graph's sync. One
// output size per player, whatever number of views shows it.
class MpvVideoRenderer final : public VideoFrameSource {
    Q_OBJECT
public:
    // Throws when no render path starts: libmpv cannot init video without one.
    MpvVideoRenderer(mpv_handle* handle, const VideoControllerConfiguration& configuration, QObject* parent = nullptr);
    // Frees the render context before the caller frees the core.
    ~MpvVideoRenderer() override;

    RenderPath path() const override { return m_path; }
    void setOutputSize(QSize size) override;
    QSize outputSize() const override;
    // The video's own size, as libmpv reports it.
    void setVideoSize(QSize size);
    VideoFrame latestFrame() const override;

private:
    friend class MpvRenderWorker;
    void publish(VideoFrame frame);
    void stopThread();

    RenderPath m_path = RenderPath::software;
    std::unique_ptr<QThread> m_thread;
    std::vector<std::unique_ptr<MpvRenderWorker>> m_workers;
    MpvRenderWorker* m_worker = nullptr;
    QSize m_videoSize;
    mutable QMutex m_frameLock;
    VideoFrame m_latest;
};

} // namespace korvel
