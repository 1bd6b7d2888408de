/*
 * Connects the studio's job and probe interfaces to the conversion feature, so studio code can
 * work without knowing the queue. Calls are translated and passed on to shared services, and
 * changes in the queue come back as one signal. Nothing is cached here: each read looks at the
 * queue's current state.
 */
#include "features/studio/wiring/queue_studio_jobs.h"

#include "core/utils/async/detach.h"
#include "features/conversion/data/conversion_queue_notifier.h"
#include "features/conversion/data/conversion_repository.h"
#include "features/conversion/data/probe_media_use_case.h"

namespace korvel {

namespace {

class QueueStudioJobs final : public StudioJobs {
public:
    QueueStudioJobs(std::shared_ptr<ConversionQueueNotifier> queue, std::shared_ptr<ConversionRepository> repository)
        : m_queue(std::move(queue))
        , m_repository(std::move(repository)) {
        // Every change of the queue is passed on, also for jobs the studio did not add. Listeners
        // have to read the jobs again to see what changed.
        connect(m_queue.get(), &StateNotifierBase::stateChanged, this, &StudioJobs::changed);
    }
    QList<ConversionJob> jobs() const override { return m_queue->state().jobs; }
    std::optional<ConversionJob> find(const QString& id) const override {
        // The pointer leads into the queue's state, so the job is copied out before it can change.
        // An unknown id gives no value.
        const ConversionJob* job = m_queue->state().find(id);
        return job ? std::optional<ConversionJob>(*job) : std::nullopt;
    }
    QCoro::Task<ConversionJob> add(ConversionConfig config, QString inputPath, QString presetName,
                                   StudioJobRequest request) override {
        ConversionRequest queued;
        queued.customName = std::move(request.customName);
        // Media info is attached only when at least one fact is known. With just a duration,
        // hasVideo falls back to true; with neither, the request goes in without any.
        if (request.hasVideo || request.duration) {
            MediaInfo probe;
            probe.path = inputPath;
            // Only a probe that found no video refuses the animated formats.
            probe.hasVideo = request.hasVideo.value_or(true);
            probe.duration = request.duration;
            queued.mediaInfo = probe;
        }
        queued.outputDir = std::move(request.outputDir);
        queued.suffix = std::move(request.suffix);
        // The local copy keeps the queue alive while the coroutine waits, even if this object is
        // destroyed meanwhile.
        const std::shared_ptr<ConversionQueueNotifier> queue = m_queue;
        co_return co_await queue->addToQueue(std::move(config), std::move(inputPath), std::move(presetName),
                                             std::move(queued));
    }
    // Returns without a result; the caller sees the effect through the changed signal.
    void cancel(const QString& id) override { detach(m_queue->cancelJob(id), this); }
    void retry(const QString& id) override { detach(m_queue->retryJob(id), this); }
    void reveal(const QString& id) override {
        // An id that is no longer in the queue is ignored.
        if (m_queue->state().find(id))
            m_queue->revealOutputFile(id);
    }
    QCoro::Task<QSet<QString>> remove(QSet<QString> ids) override { return m_queue->removeJobs(std::move(ids)); }
    QCoro::Task<QSet<QString>> deleteFiles(QSet<QString> ids) override {
        return m_queue->deleteJobsFiles(std::move(ids));
    }
    std::optional<QString> log(const QString& id) const override { return m_repository->getJobLog(id); }

private:
    std::shared_ptr<ConversionQueueNotifier> m_queue;
    std::shared_ptr<ConversionRepository> m_repository;
};

class EngineStudioProbe final : public StudioProbe {
public:
    explicit EngineStudioProbe(std::shared_ptr<ProbeMediaUseCase> probe)
        : m_probe(std::move(probe)) {}
    QCoro::Task<std::optional<MediaInfo>> probe(QString path) override {
        // Held locally for the same reason as the queue in add.
        const std::shared_ptr<ProbeMediaUseCase> probe = m_probe;
        const Result<MediaInfo> result = co_await probe->call(std::move(path));
        // The caller gets a value or nothing; the error's details stop here.
        co_return result.dataOrNull();
    }

private:
    std::shared_ptr<ProbeMediaUseCase> m_probe;
};

} // namespace

// The caller gets only the interface, as the class is private to this file. Both services are
// shared with it and must not be null.
std::shared_ptr<StudioJobs> queueStudioJobs(std::shared_ptr<ConversionQueueNotifier> queue,
                                            std::shared_ptr<ConversionRepository> repository) {
    return std::make_shared<QueueStudioJobs>(std::move(queue), std::move(repository));
}

std::shared_ptr<StudioProbe> engineStudioProbe(std::shared_ptr<ProbeMediaUseCase> probe) {
    return std::make_shared<EngineStudioProbe>(std::move(probe));
}

} // namespace korvel
