/*
 * Runs libmpv's rendering on a thread of its own and passes sizes in and frames out. The
 * constructor tries the render paths in order and keeps the first worker that starts. Sizes then
 * go to that worker, while publish stores the newest frame under m_frameLock and emits frameReady,
 * so that views can fetch it with latestFrame.
 */
#include "features/player/data/mpv_video_renderer.h"

#include "core/logging/app_logger.h"
#include "features/download_model/domain/entities/domain_errors.h"
#include "features/player/data/mpv_render_worker.h"

#include <QThread>

namespace korvel {

namespace {

// Said once per process: every player takes the same path for the same reason.
void warnOnce(const QString& reason)
{
    static bool warned = false;
    if (!std::exchange(warned, true))
        appLogger().warning(QStringLiteral("Player renders in software: ") + reason);
}

} // namespace

MpvVideoRenderer::MpvVideoRenderer(mpv_handle* handle, const VideoControllerConfiguration& configuration,
                                   QObject* parent)
    : VideoFrameSource(parent)
    , m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("player render"));
    m_thread->start();
    RenderPathChoice choice = chooseRenderPath(configuration.hardwareAcceleratedOutput);
    // With OpenGL chosen the list is openGl, software, otherwise just software, so software is the
    // last resort in both cases.
    std::vector<RenderPath> paths{RenderPath::software};
    if (choice.path == RenderPath::openGl)
        paths.insert(paths.begin(), RenderPath::openGl);
    for (const RenderPath path : paths) {
        auto worker = std::make_unique<MpvRenderWorker>(handle, path, *this);
        worker->moveTo(m_thread.get());
        bool started = false;
        // Blocks until start has run on the render thread, so the thread must already be running
        // and this must not be called from it.
        QMetaObject::invokeMethod(worker.get(), &MpvRenderWorker::start, Qt::BlockingQueuedConnection, &started);
        m_workers.push_back(std::move(worker));
        if (started) {
            m_worker = m_workers.back().get();
            m_path = path;
            break;
        }
        if (path == RenderPath::openGl)
            choice.reason = QStringLiteral("the OpenGL render context did not start");
    }
    if (!m_worker) {
        stopThread();
        throw StateError(QStringLiteral("The player library could not start its video output"));
    }
    if (m_path == RenderPath::software)
        warnOnce(choice.reason);
}

MpvVideoRenderer::~MpvVideoRenderer()
{
    // Needs the render thread's event loop still running: after quit, this blocking call would
    // wait forever.
    QMetaObject::invokeMethod(m_worker, &MpvRenderWorker::stop, Qt::BlockingQueuedConnection);
    stopThread();
}

// The workers go on this thread once theirs has ended: their offscreen
// surfaces must be destroyed where they were made.
void MpvVideoRenderer::stopThread()
{
    m_thread->quit();
    m_thread->wait();
    m_workers.clear();
}

void MpvVideoRenderer::setOutputSize(QSize size) { m_worker->setSizes(size, m_videoSize); }

QSize MpvVideoRenderer::outputSize() const { return m_worker->outputSize(); }

void MpvVideoRenderer::setVideoSize(QSize size)
{
    m_videoSize = size;
    m_worker->setSizes(m_worker->outputSize(), size);
}

VideoFrame MpvVideoRenderer::latestFrame() const
{
    QMutexLocker lock(&m_frameLock);
    return m_latest;
}

void MpvVideoRenderer::publish(VideoFrame frame)
{
    {
        // The lock ends before the signal: a slot called directly may ask for latestFrame, and
        // QMutex is not recursive.
        QMutexLocker lock(&m_frameLock);
        m_latest = std::move(frame);
    }
    Q_EMIT frameReady();
}

} // namespace korvel
