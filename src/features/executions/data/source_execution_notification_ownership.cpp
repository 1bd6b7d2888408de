/*
 * Asks the execution repository whether a download's individual notification is to be suppressed
 * and hands the answer on, absorbing a failed lookup so that the awaiting caller gets a plain
 * bool.
 */
#include "features/executions/data/source_execution_notification_ownership.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/required_port.h"
#include "features/executions/data/source_store/source_execution_repository.h"

namespace korvel {

SourceExecutionNotificationOwnership::SourceExecutionNotificationOwnership(
    std::shared_ptr<SourceExecutionRepository> repository)
    : m_repository(requiredPort(std::move(repository), "SourceExecutionNotificationOwnership", "execution repository")) {}

QCoro::Task<bool> SourceExecutionNotificationOwnership::announcesItself(qint64 id) {
    auto looking = m_repository->suppressIndividualNotificationForDownload(id);
    // Caught carries a failure as a value, so an error of the lookup reaches the warning below
    // instead of leaving this coroutine as an exception.
    const Caught<bool> owned = co_await caught(std::move(looking));
    if (owned.isSuccess())
        co_return *owned.dataOrNull();
    appLogger().warning(QStringLiteral("Source execution notification ownership lookup failed for download ") +
                        QString::number(id) + QStringLiteral(": ") + errorText(owned.exceptionOrNull()));
    co_return false;
}

} // namespace korvel
