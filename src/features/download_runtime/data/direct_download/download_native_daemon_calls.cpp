// The download daemon side of the native datasource: projections of its jobs
// and the job commands.
#include "bridge/engine_api_source.h"
#include "bridge/engine_lib_api.h"
#include "features/download_runtime/data/direct_download/download_native_datasource.h"

#include <algorithm>

namespace korvel {

namespace {

constexpr std::chrono::milliseconds kLongestWait{30000};

QCoro::Task<NativeDownloadDaemonProjection>
readProjection(std::shared_ptr<const bridge::EngineApiSource> engine, qint64 afterSequence,
               std::chrono::milliseconds wait) {
    const auto clamped = std::clamp(wait, std::chrono::milliseconds(0), kLongestWait);
    auto reading = engine->api().downloadDaemonWatchSnapshot(afterSequence, uint32_t(clamped.count()));
    const bridge::DownloadDaemonSnapshotDto snapshot = co_await std::move(reading);
    QList<NativeDownloadDaemonEvent> events;
    for (const auto& event : snapshot.events) {
        events.append(NativeDownloadDaemonEvent{event.sequence});
    }
    QList<NativeDownloadDaemonJob> jobs;
    for (const auto& job : snapshot.jobs) {
        jobs.append(NativeDownloadDaemonJob::fromDto(job));
    }
    co_return NativeDownloadDaemonProjection::reconcile(events, jobs, snapshot.lastSequence);
}

QCoro::Task<NativeDownloadDaemonCommandOutcome>
outcomeOf(QCoro::Task<bridge::DownloadDaemonCommandDto> command) {
    const bridge::DownloadDaemonCommandDto answer = co_await std::move(command);
    co_return NativeDownloadDaemonCommandOutcome{answer.revision};
}

} // namespace

QCoro::Task<NativeDownloadDaemonProjection>
DownloadNativeDataSource::readDaemonProjection(qint64 afterSequence, std::chrono::milliseconds wait) {
    return readProjection(m_engine, afterSequence, wait);
}

std::shared_ptr<DaemonProjectionFeed>
DownloadNativeDataSource::watchDaemonProjection(std::shared_ptr<TimerSource> timers,
                                                DaemonProjectionFeed::Listener listener) {
    DaemonProjectionFeed::Read read = [engine = m_engine](qint64 afterSequence,
                                                          std::chrono::milliseconds wait) {
        return readProjection(engine, afterSequence, wait);
    };
    return DaemonProjectionFeed::start(std::move(read), std::move(timers), std::move(listener));
}

QCoro::Task<NativeDownloadDaemonCreateOutcome>
DownloadNativeDataSource::createDaemonJob(QString commandId, std::optional<QString> browserIntentId,
                                          QString destinationPath, QString url) {
    auto creating = m_engine->api().downloadDaemonCreateJob(commandId, browserIntentId, url, destinationPath);
    const bridge::DownloadDaemonCreateJobDto created = co_await std::move(creating);
    co_return NativeDownloadDaemonCreateOutcome{NativeDownloadDaemonJob::fromDto(created.job)};
}

QCoro::Task<NativeDownloadDaemonCommandOutcome>
DownloadNativeDataSource::pauseDaemonJob(QString commandId, qint64 expectedRevision, QString jobId) {
    return outcomeOf(m_engine->api().downloadDaemonPauseJob(commandId, jobId, expectedRevision));
}

QCoro::Task<NativeDownloadDaemonCommandOutcome>
DownloadNativeDataSource::resumeDaemonJob(QString commandId, qint64 expectedRevision, QString jobId) {
    return outcomeOf(m_engine->api().downloadDaemonResumeJob(commandId, jobId, expectedRevision));
}

QCoro::Task<NativeDownloadDaemonCommandOutcome>
DownloadNativeDataSource::cancelDaemonJob(QString commandId, qint64 expectedRevision, QString jobId) {
    return outcomeOf(m_engine->api().downloadDaemonCancelJob(commandId, jobId, expectedRevision));
}

QCoro::Task<NativeDownloadDaemonCommandOutcome>
DownloadNativeDataSource::retryDaemonJob(QString commandId, qint64 expectedRevision, QString jobId) {
    return outcomeOf(m_engine->api().downloadDaemonRetryJob(commandId, jobId, expectedRevision));
}

QCoro::Task<NativeDownloadDaemonCommandOutcome>
DownloadNativeDataSource::removeDaemonJob(QString commandId, qint64 expectedRevision, QString jobId) {
    return outcomeOf(m_engine->api().downloadDaemonRemoveJob(commandId, jobId, expectedRevision));
}

QCoro::Task<NativeDownloadDaemonCommandOutcome>
DownloadNativeDataSource::setDaemonJobPriority(QString commandId, qint64 expectedRevision, QString jobId,
                                               quint32 priority) {
    return outcomeOf(m_engine->api().downloadDaemonSetPriority(commandId, jobId, expectedRevision, priority));
}

} // namespace korvel
