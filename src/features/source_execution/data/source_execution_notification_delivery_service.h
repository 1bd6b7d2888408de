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

// Delivers what the executions' outbox holds: claims it under this
// runtime's owner id, shows it, and marks it delivered. A notification
// claimed by a runtime that died is taken over by the next one.
class SourceExecutionNotificationDeliveryService final
    : public std::enable_shared_from_this<SourceExecutionNotificationDeliveryService> {
public:
    using Present = std::function<QCoro::Task<>(SourceExecutionAggregateNotification notification, QString body,
                                                std::function<void()> open)>;
    struct Dependencies {
        std::shared_ptr<SourceExecutionRepository> repository;
        // "app-" and a version 4 UUID, once per service.
        QString ownerId;
        std::function<bool()> notificationsEnabled;
        Present present;
        std::function<void(const QString& executionId)> open;
        NamedTextLookup tr;
    };

    explicit SourceExecutionNotificationDeliveryService(Dependencies dependencies)
        : m_deps(std::move(dependencies))
    {
    }

    // How many notifications were delivered; failures are logged, never thrown.
    QCoro::Task<int> publishPending();

    const QString& ownerId() const { return m_deps.ownerId; }

private:
    using Claim = std::function<QCoro::Task<QList<SourceExecutionAggregateNotification>>()>;
    QCoro::Task<int> publishClaimed(Claim claim, bool enabled);
    static void logDeliveryFailure(const std::exception_ptr& error);

    Dependencies m_deps;
};

} // namespace korvel
