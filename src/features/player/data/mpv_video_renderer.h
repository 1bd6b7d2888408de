#pragma once

#include "features/playback_state/hardware_decode.h"
#include "features/player/data/render_path.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <memory>
#include <vector>

struct mpv_handle;
class QThread;

namespace korvel {

// The newest picture of a player: a texture of a context shared with the
// scene graph (OpenGL path) or an image (software path), numbered so a view
// knows whether it has it already.
struct VideoFrame {
    quint64 serial = 0;
    QSize size;
    unsigned texture = 0;
    QImage image;
};

class MpvRenderWorker;

// A player's video controller: libmpv's render context lives on a thread
// of its own, where every one of its calls runs with its own OpenGL context
// current, so no view ever renders inside the scene graph's sync. One
// output size per player, whatever number of views shows it.
class MpvVideoRenderer final : public QObject {
    Q_OBJECT
public:
    // Throws when no render path starts: libmpv cannot init video without one.
    MpvVideoRenderer(mpv_handle* handle, const VideoControllerConfiguration& configuration, QObject* parent = nullptr);
    // Frees the render context before the caller frees the core.
    ~MpvVideoRenderer() override;

    RenderPath path() const { return m_path; }
    // The size the owning surface wants; an empty size means the video's own.
    void setOutputSize(QSize size);
    QSize outputSize() const;
    // The video's own size, as libmpv reports it.
    void setVideoSize(QSize size);
    VideoFrame latestFrame() const;

Q_SIGNALS:
    // A new frame was published (from the render thread).
    void frameReady();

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
