#pragma once

#include "core/utils/format/formatters.h"

#include <QString>

namespace korvel {

enum class SourceExecutionAggregateNotificationKind { liveStarted, completed, completedWithErrors, failed, needsAttention };

QString toString(SourceExecutionAggregateNotificationKind kind);

// One claimed notification of an execution, handed from the outbox to its delivery.
struct SourceExecutionAggregateNotification {
    QString executionId;
    QString title;
    SourceExecutionAggregateNotificationKind kind = SourceExecutionAggregateNotificationKind::completed;
    // Items of the execution; for liveStarted its accepted item count.
    qint64 totalCount = 0;
    qint64 completedCount = 0;
    qint64 skippedCount = 0;
    QString fingerprint;
    QString ownerId;
    bool hasDiskFullFailure = false;

    // Identifies the system toast and the in-app entry, so a newer one replaces the older.
    QString notificationId() const { return QStringLiteral("source-execution-") + executionId; }
    bool operator==(const SourceExecutionAggregateNotification&) const = default;
};

// The text shown for a notification; a full disk puts its hint first.
QString sourceExecutionNotificationBody(const SourceExecutionAggregateNotification& notification,
                                        const NamedTextLookup& tr);

} // namespace korvel
