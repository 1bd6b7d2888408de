/*
 * Writes the live start events of download runs to the execution repository, stamped with the
 * clock's current UTC time. The two methods differ in how they treat errors: marking a start
 * returns the repository's task untouched, while requeueing wraps it in a helper that turns an
 * error into a logged false.
 */
#include "features/executions/data/source_execution_live_starts.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/required_port.h"
#include "features/executions/data/source_store/source_execution_repository.h"

namespace korvel {

namespace {

// False has two sources: the repository's own answer, passed on silently, and an error, which
// leaves a warning.
QCoro::Task<bool> requeuedOrLogged(QCoro::Task<bool> requeueing, qint64 downloadId) {
    const Caught<bool> requeued = co_await caught(std::move(requeueing));
    if (requeued.isSuccess())
        co_return *requeued.dataOrNull();
    appLogger().warning(QStringLiteral("[Source execution] Could not return Download #") + QString::number(downloadId) +
                        QStringLiteral(" to the live watch: ") + errorText(requeued.exceptionOrNull()));
    co_return false;
}

} // namespace

SourceExecutionLiveStarts::SourceExecutionLiveStarts(std::shared_ptr<SourceExecutionRepository> repository,
                                                     std::shared_ptr<const Clock> clock)
    : m_repository(requiredPort(std::move(repository), "SourceExecutionLiveStarts", "execution repository"))
    , m_clock(requiredPort(std::move(clock), "SourceExecutionLiveStarts", "clock")) {}

QCoro::Task<bool> SourceExecutionLiveStarts::markStarted(qint64 downloadId) {
    return m_repository->markLiveDownloadStarted(downloadId, toUtcDateTime(m_clock->now()));
}

// The clock is read at the call, and the helper's frame holds only the task and the id, not this
// object.
QCoro::Task<bool> SourceExecutionLiveStarts::requeueDeferred(qint64 downloadId) {
    return requeuedOrLogged(m_repository->requeueLiveStartupDeferred(downloadId, toUtcDateTime(m_clock->now())),
                            downloadId);
}

} // namespace korvel
