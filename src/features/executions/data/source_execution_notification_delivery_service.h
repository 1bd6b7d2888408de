#pragma once

#include "core/utils/format/formatters.h"
#include "features/source_execution/domain/source_execution_aggregate_notification.h"

#include <QCoroTask>
#include <QList>
#include <exception>
#include <functional>
#include <memory>

namespace korvel {

class SourceExecutionRepository;

// Where finished and started executions are told to the person.
class SourceExecutionNotices {
public:
    virtual ~SourceExecutionNotices() = default;
    // Whether notifications are on, read before each delivery.
    virtual bool enabled() const = 0;
    // Shows one notification; `open` opens its execution.
    virtual QCoro::Task<> present(SourceExecutionAggregateNotification notification, QString body,
                                  std::function<void()> open) = 0;
    virtual void openExecution(const QString& executionId) = 0;
};

// Delivers what the executions' outbox holds: claims it under this
// runtime's owner id, shows it, and marks it delivered. A notification
// claimed by a runtime that died is taken over by the next one.
class SourceExecutionNotificationDeliveryService final
    : public std::enable_shared_from_this<SourceExecutionNotificationDeliveryService> {
public:
    // Every part is required; a missing one throws std::invalid_argument,
    // naming it. `ownerId` is "app-" and a version 4 UUID, once per service.
    SourceExecutionNotificationDeliveryService(std::shared_ptr<SourceExecutionRepository> repository, QString ownerId,
                                               std::shared_ptr<SourceExecutionNotices> notices, NamedTextLookup tr);

    // How many notifications were delivered; failures are logged, never thrown.
    QCoro::Task<int> publishPending();

    const QString& ownerId() const { return m_ownerId; }

private:
    using Claim = std::function<QCoro::Task<QList<SourceExecutionAggregateNotification>>()>;
    QCoro::Task<int> publishClaimed(Claim claim, bool enabled);
    // Shows one notification when they are on and marks it; whether the mark took.
    QCoro::Task<bool> deliver(SourceExecutionAggregateNotification notification, bool enabled);
    static void logDeliveryFailure(const std::exception_ptr& error);

    std::shared_ptr<SourceExecutionRepository> m_repository;
    QString m_ownerId;
    std::shared_ptr<SourceExecutionNotices> m_notices;
    NamedTextLookup m_tr;
};

} // namespace korvel
