#pragma once

#include "features/player/data/render_path.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <array>
#include <atomic>
#include <memory>
#include <vector>

struct mpv_handle;
struct mpv_render_context;
class QOffscreenSurface;
class QOpenGLContext;
class QThread;

namespace korvel {

class MpvVideoRenderer;

// Lives on the renderer's thread: owns libmpv's render context and the
// buffers it draws into, and renders whenever libmpv has a new frame.
class MpvRenderWorker final : public QObject {
    Q_OBJECT
public:
    // The OpenGL context and its surface are made here, on the main thread,
    // and moved to the render thread.
    MpvRenderWorker(mpv_handle* handle, RenderPath path, MpvVideoRenderer& owner);
    ~MpvRenderWorker() override;

    // Moves the worker and its OpenGL context to the render thread.
    void moveTo(QThread* thread);
    // Both run on the render thread; start answers whether the context started.
    Q_INVOKABLE bool start();
    Q_INVOKABLE void stop();
    // Any thread: libmpv's update callback, a new size.
    void requestRender();
    void setSizes(QSize output, QSize video);
    QSize outputSize() const;

private:
    struct GlTarget {
        unsigned framebuffer = 0;
        unsigned texture = 0;
    };

    Q_INVOKABLE void render();
    QSize targetSize() const;
    void takeUnsized();
    bool renderOpenGl(const QSize& size);
    bool renderOpenGlInto(const GlTarget& target, const QSize& size);
    bool renderSoftware(const QSize& size);
    bool renderSoftwareInto(QImage& image);
    void ensureGlTargets(const QSize& size);
    GlTarget makeGlTarget(const QSize& size);
    void releaseGlTargets(std::vector<GlTarget>& targets);

    mpv_handle* m_handle;
    RenderPath m_path;
    MpvVideoRenderer& m_owner;
    mpv_render_context* m_render = nullptr;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::vector<GlTarget> m_targets;
    // Buffers of an earlier size, kept until views can no longer be drawing them.
    std::vector<GlTarget> m_retired;
    int m_retiredAge = 0;
    QSize m_targetSize;
    size_t m_next = 0;
    std::array<QImage, 2> m_images;
    // Where a frame goes before its size is known.
    GlTarget m_scratch;
    QImage m_scratchImage;
    quint64 m_serial = 0;
    std::atomic<bool> m_renderQueued = false;
    mutable QMutex m_sizeLock;
    QSize m_output;
    QSize m_video;
    QSize m_drawnSize;
};

} // namespace korvel
