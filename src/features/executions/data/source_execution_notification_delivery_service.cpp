/*
 * Publishes pending execution notifications in two passes, live starts first and then aggregates.
 * Both passes share one routine that claims a list, presents and marks each entry, and counts the
 * marks that took. Errors are caught per claim and per notification, so one failure costs only its
 * own part of the run. Each coroutine holds a shared pointer to the service, which must therefore
 * be owned by a shared_ptr before publishPending is called.
 */
#include "features/executions/data/source_execution_notification_delivery_service.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "core/utils/required_port.h"
#include "features/executions/data/source_store/source_execution_repository.h"

#include <stdexcept>

namespace korvel {

SourceExecutionNotificationDeliveryService::SourceExecutionNotificationDeliveryService(
    std::shared_ptr<SourceExecutionRepository> repository, QString ownerId,
    std::shared_ptr<SourceExecutionNotices> notices, NamedTextLookup tr)
    : m_repository(requiredPort(std::move(repository), "SourceExecutionNotificationDeliveryService",
                                "SourceExecutionRepository"))
    , m_ownerId(std::move(ownerId))
    , m_notices(requiredPort(std::move(notices), "SourceExecutionNotificationDeliveryService", "SourceExecutionNotices"))
    , m_tr(std::move(tr))
{
    // Tests the members, because the parameters have been moved from by now.
    if (m_ownerId.isEmpty())
        throw std::invalid_argument("SourceExecutionNotificationDeliveryService: the owner id is required");
    if (!m_tr)
        throw std::invalid_argument("SourceExecutionNotificationDeliveryService: the text lookup is required");
}

void SourceExecutionNotificationDeliveryService::logDeliveryFailure(const std::exception_ptr& error)
{
    // The warning carries the short error text; the debug entry carries the error itself.
    appLogger().warning(QStringLiteral("[Source execution] Aggregate notification dispatch failed: ") + errorText(error));
    appLogger().debug(QStringLiteral("[Source execution] Aggregate notification dispatch failure"), LogError(error));
}

QCoro::Task<int> SourceExecutionNotificationDeliveryService::publishPending()
{
    // Keeps the service alive across the awaits, and throws std::bad_weak_ptr if no shared_ptr
    // owns it.
    const auto self = shared_from_this();
    // Read once for both passes, so a setting changed midway counts from the next call.
    const bool enabled = m_notices->enabled();
    const std::shared_ptr<SourceExecutionRepository> repository = m_repository;
    const QString owner = m_ownerId;
    const Claim liveStarts = [repository, owner] { return repository->claimPendingLiveStartedNotifications(owner); };
    const Claim aggregates = [repository, owner] { return repository->claimPendingAggregateNotifications(owner); };
    auto publishingLive = publishClaimed(liveStarts, enabled);
    const int live = co_await std::move(publishingLive);
    // Aggregates are claimed only after the live pass has ended, as creating this task already
    // starts its claim.
    auto publishingAggregates = publishClaimed(aggregates, enabled);
    const int finished = co_await std::move(publishingAggregates);
    co_return live + finished;
}

QCoro::Task<int> SourceExecutionNotificationDeliveryService::publishClaimed(Claim claim, bool enabled)
{
    const auto self = shared_from_this();
    auto claiming = caught(claim());
    const Result<QList<SourceExecutionAggregateNotification>> taken = co_await std::move(claiming);
    if (taken.isFailure()) {
        logDeliveryFailure(taken.exceptionOrNull());
        // A failed claim counts as zero deliveries and does not stop the other pass.
        co_return 0;
    }
    const QList<SourceExecutionAggregateNotification>& claimed = taken.dataOrThrow();
    int delivered = 0;
    // Handled one after another. With three claimed, of which one throws and one is answered false
    // by the mark, the loop still visits all three and returns 1.
    for (const SourceExecutionAggregateNotification& notification : claimed) {
        const Caught<bool> marked = co_await caught(deliver(notification, enabled));
        if (marked.isFailure())
            logDeliveryFailure(marked.exceptionOrNull());
        else if (marked.dataOrThrow())
            ++delivered;
    }
    co_return delivered;
}

QCoro::Task<bool> SourceExecutionNotificationDeliveryService::deliver(SourceExecutionAggregateNotification notification,
                                                                      bool enabled)
{
    const auto self = shared_from_this();
    // With notifications off, only the showing is skipped: the entry is still marked and counted,
    // so it does not pile up to appear once they are turned on.
    if (enabled) {
        const QString body = sourceExecutionNotificationBody(notification, m_tr);
        // A click may come after this service is gone; it keeps the notices.
        std::function<void()> open = [notices = m_notices, executionId = notification.executionId] {
            notices->openExecution(executionId);
        };
        auto presenting = m_notices->present(notification, body, std::move(open));
        // Awaited before marking, so a notification whose presentation throws is not marked as
        // delivered.
        co_await std::move(presenting);
    }
    auto marking = m_repository->markAggregateNotificationDelivered(notification);
    co_return co_await std::move(marking);
}

} // namespace korvel
