/*
 * Turns a notification's kind into its name, and its counts into the localized text shown to the
 * user. The body is built in two steps: the kind picks one translation key with the numbers it
 * needs, then a full disk puts its hint on a line above. Neither function keeps state; the wording
 * comes from the lookup passed in.
 */
#include "features/source_execution/domain/source_execution_aggregate_notification.h"

#include "features/download_model/domain/entities/download_error_code.h"

namespace korvel {

QString toString(SourceExecutionAggregateNotificationKind kind)
{
    switch (kind) {
    case SourceExecutionAggregateNotificationKind::liveStarted:
        return QStringLiteral("liveStarted");
    case SourceExecutionAggregateNotificationKind::completed:
        return QStringLiteral("completed");
    case SourceExecutionAggregateNotificationKind::completedWithErrors:
        return QStringLiteral("completedWithErrors");
    case SourceExecutionAggregateNotificationKind::failed:
        return QStringLiteral("failed");
    case SourceExecutionAggregateNotificationKind::needsAttention:
        break;
    }
    // needsAttention leaves the switch to get here, so a value outside the enum reads as
    // needsAttention too.
    return QStringLiteral("needsAttention");
}

QString sourceExecutionNotificationBody(const SourceExecutionAggregateNotification& notification,
                                        const NamedTextLookup& tr)
{
    // Skipped items count as done: with 10 items, 6 completed and 1 skipped, processed is 7 and
    // the error text reports 10 - 7 = 3 remaining.
    const qint64 processed = notification.completedCount + notification.skippedCount;
    const QString total = QString::number(notification.totalCount);
    QString text;
    switch (notification.kind) {
    case SourceExecutionAggregateNotificationKind::liveStarted:
        text = tr(QStringLiteral("youtubeSearch.downloadStarted"), {});
        break;
    case SourceExecutionAggregateNotificationKind::completed:
        text = tr(QStringLiteral("playlistExecution.notificationCompleted"),
                  {{QStringLiteral("processed"), QString::number(processed)}, {QStringLiteral("total"), total}});
        break;
    case SourceExecutionAggregateNotificationKind::completedWithErrors:
        text = tr(QStringLiteral("playlistExecution.notificationCompletedWithErrors"),
                  {{QStringLiteral("processed"), QString::number(processed)},
                   {QStringLiteral("total"), total},
                   {QStringLiteral("remaining"), QString::number(notification.totalCount - processed)}});
        break;
    case SourceExecutionAggregateNotificationKind::failed:
        text = tr(QStringLiteral("playlistExecution.notificationFailed"), {{QStringLiteral("total"), total}});
        break;
    case SourceExecutionAggregateNotificationKind::needsAttention:
        text = tr(QStringLiteral("playlistExecution.notificationNeedsAttention"), {});
        break;
    }
    if (!notification.hasDiskFullFailure)
        return text;
    // The hint is looked up by key alone, so this wrapper passes no named values. It holds tr by
    // reference and must not outlive this call.
    const TextLookup plain = [&tr](const QString& key) { return tr(key, {}); };
    return DownloadErrorCodeX::hint(DownloadErrorCode::diskFull, plain) + QLatin1Char('\n') + text;
}

} // namespace korvel
