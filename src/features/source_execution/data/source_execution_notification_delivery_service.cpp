/*
 * Publishes claimed execution notifications in two passes, live starts first and then aggregates,
 * through one shared routine. That routine claims a batch, presents each entry and marks it
 * delivered afterwards. Claim and per-entry failures are caught and logged, so one bad entry stops
 * neither the rest of its batch nor the second pass.
 */
#include "features/source_execution/data/source_execution_notification_delivery_service.h"

#include "core/errors/app_exception.h"
#include "core/logging/app_logger.h"
#include "features/source_execution/data/source_execution_repository.h"

namespace korvel {

void SourceExecutionNotificationDeliveryService::logDeliveryFailure(const std::exception_ptr& error)
{
    appLogger().warning(QStringLiteral("[Source execution] Aggregate notification dispatch failed: ") + errorText(error));
    appLogger().debug(QStringLiteral("[Source execution] Aggregate notification dispatch failure"), LogError(error));
}

QCoro::Task<int> SourceExecutionNotificationDeliveryService::publishPending()
{
    // Keeps the service alive while the coroutine is suspended, even if its owner lets go of it.
    const auto self = shared_from_this();
    // Read once, so both passes act on the same setting; a missing callback counts as enabled.
    const bool enabled = !m_deps.notificationsEnabled || m_deps.notificationsEnabled();
    const std::shared_ptr<SourceExecutionRepository> repository = m_deps.repository;
    const QString owner = m_deps.ownerId;
    const Claim liveStarts = [repository, owner] { return repository->claimPendingLiveStartedNotifications(owner); };
    const Claim aggregates = [repository, owner] { return repository->claimPendingAggregateNotifications(owner); };
    auto publishingLive = publishClaimed(liveStarts, enabled);
    const int live = co_await std::move(publishingLive);
    auto publishingAggregates = publishClaimed(aggregates, enabled);
    const int finished = co_await std::move(publishingAggregates);
    co_return live + finished;
}

QCoro::Task<int> SourceExecutionNotificationDeliveryService::publishClaimed(Claim claim, bool enabled)
{
    const auto self = shared_from_this();
    QList<SourceExecutionAggregateNotification> claimed;
    std::exception_ptr failure;
    try {
        auto claiming = claim();
        claimed = co_await std::move(claiming);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        logDeliveryFailure(failure);
        // A failed claim counts as zero deliveries, and publishPending goes on with its next pass.
        co_return 0;
    }
    int delivered = 0;
    for (const SourceExecutionAggregateNotification& notification : claimed) {
        std::exception_ptr notificationFailure;
        try {
            // With notifications disabled or no presenter, the entry skips display but is still
            // marked below, so it doesn't pop up later when the setting is turned on.
            if (enabled && m_deps.present) {
                const QString body = sourceExecutionNotificationBody(notification, m_deps.tr);
                const std::function<void(const QString&)> opener = m_deps.open;
                const QString executionId = notification.executionId;
                // Captures copies rather than the service, since the click may come long after
                // this coroutine has ended.
                std::function<void()> open = [opener, executionId] {
                    if (opener)
                        opener(executionId);
                };
                auto presenting = m_deps.present(notification, body, std::move(open));
                co_await std::move(presenting);
            }
            // Marking follows presenting: an entry whose presentation throws stays unmarked. With
            // three claimed and one throwing, the result is at most 2.
            auto marking = m_deps.repository->markAggregateNotificationDelivered(notification);
            if (co_await std::move(marking))
                ++delivered;
        } catch (...) {
            notificationFailure = std::current_exception();
        }
        if (notificationFailure)
            logDeliveryFailure(notificationFailure);
    }
    co_return delivered;
}

} // namespace korvel
