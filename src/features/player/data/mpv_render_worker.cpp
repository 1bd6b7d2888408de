/*
 * Draws libmpv's frames on a thread of their own, into shared OpenGL textures or into plain
 * images, and publishes each finished one to the owner. A libmpv update or a new size queues one
 * render pass, which picks the target size and draws into the next buffer of a small ring. The
 * object is built first, then moved with moveTo; start, the passes and stop belong on the thread
 * it was moved to. The OpenGL context stays current there from start to stop. Sizes come from
 * outside under m_sizeLock, and the rest of the drawing state is left to the render thread.
 */
#include "features/player/data/mpv_render_worker.h"

#include "features/player/data/mpv_video_renderer.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <mpv/render.h>
#include <mpv/render_gl.h>

namespace korvel {

namespace {

constexpr int maxSide = 8192;
// Enough that the buffer written next is never one a view may still draw.
constexpr size_t glTargetCount = 3;
// What a frame is taken into before its size is known: 64-byte lines.
constexpr QSize scratchSize(16, 16);

// Looks names up in the current context, so one has to be current whenever libmpv asks; start sees
// to that before it creates the render context.
void* procAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

// Null when the application does not run on X11; start then leaves the display parameter out.
void* x11Display()
{
    if (auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
        return x11->display();
    return nullptr;
}

// Shrinks to fit maxSide, keeps the proportions and never enlarges: 16384 x 4096 has k = 0.5 and
// gives 8192 x 2048. No side falls below 2, so 10000 x 1 gives 8192 x 2. An empty size stays
// empty.
QSize bounded(QSize size)
{
    if (size.isEmpty())
        return {};
    const double k = std::min({1.0, double(maxSide) / size.width(), double(maxSide) / size.height()});
    return QSize(std::max(2, int(size.width() * k)), std::max(2, int(size.height() * k)));
}

} // namespace

MpvRenderWorker::MpvRenderWorker(mpv_handle* handle, RenderPath path, MpvVideoRenderer& owner)
    : m_handle(handle)
    , m_path(path)
    , m_owner(owner)
{
    if (path != RenderPath::openGl)
        return;
    // Sharing with the application's global context is what makes the textures drawn here visible
    // to the views' contexts.
    QOpenGLContext* shared = QOpenGLContext::globalShareContext();
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(shared->format());
    // Done here and not in start because Qt wants offscreen surfaces created on the GUI thread.
    m_surface->create();
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(shared->format());
    m_context->setShareContext(shared);
    if (!m_surface->isValid() || !m_context->create()) {
        // A missing context is how start learns of the failure; it then returns false.
        m_context.reset();
        m_surface.reset();
    }
}

// Frees neither the libmpv render context nor the OpenGL buffers. stop has to do that first, while
// the context is current.
MpvRenderWorker::~MpvRenderWorker() = default;

void MpvRenderWorker::moveTo(QThread* thread)
{
    moveToThread(thread);
    // A context can be made current only on the thread it belongs to, so it moves along with the
    // worker.
    if (m_context)
        m_context->moveToThread(thread);
}

// Returns false when the context or libmpv's renderer cannot be set up, and leaves m_render null,
// which render and stop both check.
bool MpvRenderWorker::start()
{
    std::vector<mpv_render_param> params;
    char softwareApi[] = MPV_RENDER_API_TYPE_SW;
    char openGlApi[] = MPV_RENDER_API_TYPE_OPENGL;
    mpv_opengl_init_params glInit{&procAddress, nullptr};
    if (m_path == RenderPath::openGl) {
        if (!m_context || !m_context->makeCurrent(m_surface.get()))
            return false;
        params.push_back({MPV_RENDER_PARAM_API_TYPE, openGlApi});
        params.push_back({MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit});
        // Hardware decoders hand their frames to OpenGL through the display's interop.
        if (void* display = x11Display())
            params.push_back({MPV_RENDER_PARAM_X11_DISPLAY, display});
    } else {
        params.push_back({MPV_RENDER_PARAM_API_TYPE, softwareApi});
    }
    params.push_back({MPV_RENDER_PARAM_INVALID, nullptr});
    if (mpv_render_context_create(&m_render, m_handle, params.data()) < 0) {
        m_render = nullptr;
        if (m_context)
            m_context->doneCurrent();
        return false;
    }
    // libmpv calls this from its own threads and forbids calls back into it from there, so it only
    // queues a pass.
    mpv_render_context_set_update_callback(
        m_render, [](void* worker) { static_cast<MpvRenderWorker*>(worker)->requestRender(); }, this);
    return true;
}

void MpvRenderWorker::stop()
{
    if (m_render) {
        // Removed before the free so that no libmpv thread calls into a worker that is shutting
        // down.
        mpv_render_context_set_update_callback(m_render, nullptr, nullptr);
        // Must come while the OpenGL context is still current, as libmpv deletes its own OpenGL
        // objects here.
        mpv_render_context_free(std::exchange(m_render, nullptr));
    }
    if (m_context) {
        releaseGlTargets(m_targets);
        releaseGlTargets(m_retired);
        if (m_scratch.framebuffer) {
            std::vector<GlTarget> scratch{std::exchange(m_scratch, GlTarget())};
            releaseGlTargets(scratch);
        }
        m_context->doneCurrent();
    }
}

void MpvRenderWorker::requestRender()
{
    // The flag folds a burst of updates into one queued pass: only the caller that turns it from
    // false to true posts the call.
    if (!m_renderQueued.exchange(true))
        QMetaObject::invokeMethod(this, &MpvRenderWorker::render, Qt::QueuedConnection);
}

// Both sizes change under one lock, so a pass never pairs a new output size with an old video
// size.
void MpvRenderWorker::setSizes(QSize output, QSize video)
{
    {
        QMutexLocker lock(&m_sizeLock);
        m_output = output;
        m_video = video;
    }
    requestRender();
}

QSize MpvRenderWorker::outputSize() const
{
    QMutexLocker lock(&m_sizeLock);
    return m_output;
}

QSize MpvRenderWorker::targetSize() const
{
    QMutexLocker lock(&m_sizeLock);
    // The view's size decides; until there is one, the video's own size is used.
    return bounded(m_output.isEmpty() ? m_video : m_output);
}

void MpvRenderWorker::render()
{
    // Cleared before any work, so an update that arrives during the drawing queues another pass
    // instead of being lost.
    m_renderQueued = false;
    if (!m_render)
        return;
    const bool fresh = (mpv_render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME) != 0;
    const QSize size = targetSize();
    // libmpv's video output waits for its new frame to be rendered, up to
    // 200 ms, before it goes on; the video's size, which names the size to
    // draw at, reaches this thread only after that, from the main thread.
    // So a frame that comes first is taken into a scratch buffer, never
    // shown, and drawn again once its size is known, whatever size was
    // drawn before.
    if (size.isEmpty()) {
        if (fresh) {
            takeUnsized();
            // Forgetting the drawn size makes the next pass with a known size draw, even without a
            // new frame.
            m_drawnSize = QSize();
        }
        return;
    }
    // The same frame is drawn again when only the size changed, as when a paused video's window is
    // resized.
    if (!fresh && size == m_drawnSize)
        return;
    const bool drawn = m_path == RenderPath::openGl ? renderOpenGl(size) : renderSoftware(size);
    // After a failed resize the old value stays, so the next pass still sees a difference and
    // tries again.
    if (drawn)
        m_drawnSize = size;
}

void MpvRenderWorker::takeUnsized()
{
    if (m_path == RenderPath::openGl) {
        // Made on first need and kept until stop; framebuffer 0 means that there is none yet.
        if (!m_scratch.framebuffer)
            m_scratch = makeGlTarget(scratchSize);
        renderOpenGlInto(m_scratch, scratchSize);
        return;
    }
    if (m_scratchImage.isNull())
        m_scratchImage = QImage(scratchSize, QImage::Format_RGBX8888);
    renderSoftwareInto(m_scratchImage);
}

bool MpvRenderWorker::renderOpenGl(const QSize& size)
{
    ensureGlTargets(size);
    const GlTarget target = m_targets[m_next];
    // On failure m_next stays put and nothing is published, so the same buffer is used next time.
    if (!renderOpenGlInto(target, size))
        return false;
    // Another context samples the texture: it must be complete first.
    m_context->functions()->glFinish();
    m_next = (m_next + 1) % m_targets.size();
    // The old set outlives a resize because views may still show its textures. The age is 1 at the
    // first frame of the new size and passes 3 at the fourth, which releases it.
    if (!m_retired.empty() && ++m_retiredAge > int(glTargetCount))
        releaseGlTargets(m_retired);
    m_owner.publish(VideoFrame{++m_serial, size, target.texture, QImage()});
    return true;
}

bool MpvRenderWorker::renderOpenGlInto(const GlTarget& target, const QSize& size)
{
    mpv_opengl_fbo fbo{int(target.framebuffer), size.width(), size.height(), 0};
    int flip = 0;
    // 0 tells libmpv not to hold the call until the frame's display time, which would keep this
    // thread from its next pass.
    int block = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    return mpv_render_context_render(m_render, params) >= 0;
}

bool MpvRenderWorker::renderSoftware(const QSize& size)
{
    QImage& image = m_images[m_next];
    // Each image is replaced only when its turn comes, so after a resize the ring changes over one
    // frame at a time.
    if (image.size() != size)
        image = QImage(size, QImage::Format_RGBX8888);
    if (!renderSoftwareInto(image))
        return false;
    m_next = (m_next + 1) % m_images.size();
    m_owner.publish(VideoFrame{++m_serial, size, 0, image});
    return true;
}

bool MpvRenderWorker::renderSoftwareInto(QImage& image)
{
    int dimensions[2] = {image.width(), image.height()};
    size_t stride = size_t(image.bytesPerLine());
    // Four bytes per pixel, red, green, blue and one unused, the same layout as Format_RGBX8888.
    // bits() below first gives the image its own memory if a published copy still shares it, so
    // that copy is not drawn over.
    char format[] = "rgb0";
    int block = 0;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, dimensions},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
                                 {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &block},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    return mpv_render_context_render(m_render, params) >= 0;
}

// Replaces the whole set when the size changes. Only one old set is kept: one retired earlier is
// released here, whatever its age.
void MpvRenderWorker::ensureGlTargets(const QSize& size)
{
    if (!m_targets.empty() && m_targetSize == size)
        return;
    releaseGlTargets(m_retired);
    m_retired = std::move(m_targets);
    m_retiredAge = 0;
    m_targets.clear();
    m_targetSize = size;
    m_next = 0;
    for (size_t i = 0; i < glTargetCount; ++i)
        m_targets.push_back(makeGlTarget(size));
}

MpvRenderWorker::GlTarget MpvRenderWorker::makeGlTarget(const QSize& size)
{
    QOpenGLExtraFunctions* gl = m_context->extraFunctions();
    GlTarget target;
    gl->glGenTextures(1, &target.texture);
    gl->glBindTexture(GL_TEXTURE_2D, target.texture);
    // The null pointer reserves storage without filling it; libmpv draws the contents.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.width(), size.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default filter expects mipmaps, and without them the texture would sample as incomplete.
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl->glGenFramebuffers(1, &target.framebuffer);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
    gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    return target;
}

// Needs the context current. The list is emptied afterwards so that no name is deleted twice.
void MpvRenderWorker::releaseGlTargets(std::vector<GlTarget>& targets)
{
    QOpenGLExtraFunctions* gl = m_context->extraFunctions();
    for (GlTarget& target : targets) {
        gl->glDeleteFramebuffers(1, &target.framebuffer);
        gl->glDeleteTextures(1, &target.texture);
    }
    targets.clear();
}

} // namespace korvel
