// Scheduled downloads of the downloads notifier: pending rows start when
// their time has come, through the same slot admission as every other start,
// with a bandwidth share weighted by priority; a recurring row is re-armed
// for its next occurrence after now.
#include "features/downloads/presentation/downloads_notifier.h"

#include "core/providers/app/speed_limit.h"
#include "features/download_model/domain/entities/recurrence_rule.h"
#include "features/download_runtime/domain/runtime/dispatch_policies.h"
#include "features/download_runtime/domain/runtime/queue_selection.h"

#include <QDateTime>
#include <QPointer>
#include <cmath>

namespace korvel {

namespace {

const UserText scheduleInPast{QStringLiteral("downloads.scheduledTimeInPast"),
                              QStringLiteral("Scheduled time must be in the future."),
                              {}};
// Refusals 1 and 2 leave the row due for another pass; the third ends the attempts for this
// occurrence.
constexpr int maxScheduledStartAttempts = 3;

QDateTime localTime(Instant instant) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count(), Qt::LocalTime);
}

Instant instantOf(const QDateTime& time) {
    return Instant(std::chrono::milliseconds(time.toMSecsSinceEpoch()));
}

// The comparison is inclusive, so a row is due at the exact instant of its time. A row without a
// time is never due.
bool isDue(const DownloadEntity& row, Instant now) {
    return row.status == DownloadStatus::pending && row.scheduledAt && *row.scheduledAt <= now;
}

} // namespace

// Steps on from the due time rather than from now, so the rhythm of the series is kept. With a
// rule that adds one day, due Monday 09:00 and now Thursday 10:00, it passes Tuesday, Wednesday
// and Thursday and returns Friday 09:00.
std::optional<Instant> nextRecurrenceAfter(const RecurrenceRule& rule, Instant dueAt, Instant now) {
    QDateTime next = localTime(dueAt);
    // A row that came due long ago (the app was closed) goes to its first
    // occurrence after now, not to one that is already past.
    for (int step = 0; step < 100'000; ++step) {
        const QDateTime candidate = rule.nextOccurrence(next);
        // A rule that does not move forward has no further occurrence. Without this test the loop
        // would spin on the same time up to its step cap.
        if (candidate <= next)
            return std::nullopt;
        next = candidate;
        if (instantOf(next) > now)
            return instantOf(next);
    }
    return std::nullopt;
}

// Stores the rule before the time. If the rule cannot be written the method stops there, so the
// row does not get a new time combined with an old rule.
QCoro::Task<> DownloadsNotifier::scheduleFor(qint64 id, Instant time, RecurrenceRule rule) {
    const Lifetime life(this);
    if (time <= m_deps.clock->now()) {
        publish(DownloadsState::Change::showing(scheduleInPast));
        co_return;
    }
    // The local shared pointer keeps the store alive across both writes, even if the notifier goes
    // away in between.
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    // A rule of type none is stored as an empty optional, which replaces a recurrence set earlier.
    const std::optional<QString> recurrence =
        rule.type == RecurrenceType::none ? std::nullopt : std::optional<QString>(rule.toJson());
    const Result<std::monostate> ruleStored = co_await store->updateRecurrenceRuleJson(id, recurrence);
    if (!life)
        co_return;
    if (ruleStored.isFailure()) {
        logLine(LogLevel::error, QStringLiteral("Failed to set recurrence for download ") + QString::number(id) +
                                     QStringLiteral(": ") + LogError(ruleStored.exceptionOrNull()).text());
        if (!isDisposed())
            publish(DownloadsState::Change::showing(userTextOf(ruleStored.exceptionOrNull())));
        co_return;
    }
    const Result<std::monostate> timeStored = co_await store->updateScheduledAt(id, time);
    if (!life)
        co_return;
    if (timeStored.isFailure())
        logLine(LogLevel::error, QStringLiteral("Failed to schedule download ") + QString::number(id));
    else
        logLine(LogLevel::info, QStringLiteral("📅 Scheduled download ") + QString::number(id) +
                                    QStringLiteral(" for ") + localTime(time).toString(Qt::ISODate));
    if (recurrence)
        logLine(LogLevel::info, QStringLiteral("🔁 Recurrence set for download ") + QString::number(id) +
                                    QStringLiteral(": ") + toString(rule.type));
}

QCoro::Task<> DownloadsNotifier::cancelSchedule(qint64 id) {
    const Lifetime life(this);
    const std::shared_ptr<DownloadQueueStore> store = m_deps.store;
    // Writes only the time. Without one the row fails isDue and is passed over by
    // earliestScheduledDownloadAt.
    const Result<std::monostate> cleared = co_await store->updateScheduledAt(id, std::nullopt);
    if (!life)
        co_return;
    logLine(cleared.isSuccess() ? LogLevel::info : LogLevel::error,
            (cleared.isSuccess() ? QStringLiteral("🗑 Cleared schedule for download ")
                                 : QStringLiteral("Failed to clear schedule for download ")) +
                QString::number(id));
}

// Empty when no pending row has a time. The result may lie in the past, because a row that found
// no free slot stays due.
std::optional<Instant> DownloadsNotifier::earliestScheduledDownloadAt() const {
    std::optional<Instant> earliest;
    // Only a pending row waits for its time.
    if (!state().statusCounts().any(DownloadStatus::pending))
        return earliest;
    for (const DownloadEntity& row : state().downloads) {
        if (row.status == DownloadStatus::pending && row.scheduledAt && (!earliest || *row.scheduledAt < *earliest))
            earliest = row.scheduledAt;
    }
    return earliest;
}

QCoro::Task<> DownloadsNotifier::checkAndStartScheduledDownloads() {
    if (isDisposed() || m_queue->gateClosed())
        co_return;
    const Lifetime life(m_active);
    // Taken once, so that the choice of due rows, the quiet hours and the later recheck of each
    // row agree on the same moment.
    const Instant now = m_deps.clock->now();
    // Copies the rows, because the state's list may change while the loop below is suspended.
    QList<DownloadEntity> due;
    for (const DownloadEntity& row : state().downloads) {
        if (isDue(row, now))
            due.append(row);
    }
    if (due.isEmpty())
        co_return;
    const bool allowed = co_await m_queue->networkAllowsDispatch(QStringLiteral("scheduled downloads"), false);
    if (!life || !allowed)
        co_return;

    const SettingsState settings = m_deps.settings->settings();
    const QTime clockTime = localTime(now).time();
    const int limitKbps = QuietHoursService::getEffectiveLimitKbps(
        settings.quietHoursEnabled, settings.quietHoursStart, settings.quietHoursEnd, clockTime,
        settings.globalBandwidthLimit, settings.quietHoursBandwidthKbps);
    if (settings.quietHoursEnabled &&
        QuietHoursService::isQuietHour(settings.quietHoursStart, settings.quietHoursEnd, clockTime))
        logLine(LogLevel::info, QStringLiteral("🌙 Quiet hours active — capping at ") + QString::number(limitKbps) +
                                    QStringLiteral(" KB/s"));
    // Shares are worked out over the running downloads plus all rows due in this pass. The running
    // ones only add to the total weight here; their own limits are not changed.
    QList<int> priorities;
    for (const DownloadEntity& row : state().downloads) {
        if (row.status == DownloadStatus::downloading)
            priorities << row.priority;
    }
    for (const DownloadEntity& row : due)
        priorities << row.priority;
    const double totalWeight = BandwidthRateLimiter::totalWeightSum(priorities);

    for (const DownloadEntity& listed : due) {
        const qint64 id = listed.id;
        // Earlier rows in this loop may have taken a while to start. The fresh read catches a row
        // that was started, removed or given another time meanwhile, and skips it.
        const Result<DownloadEntity> read = co_await m_deps.store->getDownloadById(id);
        if (!life)
            co_return;
        if (read.isFailure() || !isDue(*read.dataOrNull(), now))
            continue;
        const DownloadEntity row = *read.dataOrNull();
        // Asked again for each row, since the network can change during the pass. A refusal ends
        // the whole pass, and the remaining rows stay due.
        const bool stillAllowed =
            co_await m_queue->networkAllowsDispatch(QStringLiteral("scheduled download ") + QString::number(id), false);
        if (!life || !stillAllowed)
            co_return;
        const double weight = BandwidthRateLimiter::weightOf(row.priority);
        // The limit is in KB/s and the share in bytes per second. With a limit of 300, weight 1
        // and a total weight of 3, the share is 1 * 300 * 1024 / 3 = 102400. Zero stands for no
        // limit and is passed on below as an empty optional.
        const qint64 share = limitKbps > 0 && totalWeight > 0
                                 ? qint64(std::floor(weight * limitKbps * 1024.0 / totalWeight))
                                 : 0;
        QString line = QStringLiteral("📅 Scheduled start: download ") + QString::number(id);
        if (share >= 1)
            line += QStringLiteral(" (limit: ") + QString::number(share) + QStringLiteral("B/s, weight: ") +
                    QString::number(weight, 'f', 1) + QStringLiteral("×)");
        logLine(LogLevel::info, line);

        // Like every start, a scheduled one waits for a free slot.
        m_queue->clearQueuedStartError(id);
        // The concurrency limit is read from the settings anew, not from the copy above, as it may
        // have changed during the waits.
        const bool started = co_await m_queue->startQueued(
            row, std::nullopt, false, effectiveMaxConcurrent(m_deps.settings->settings().maxConcurrentDownloads),
            share >= 1 ? std::optional<qint64>(share) : std::nullopt);
        if (!life)
            co_return;
        std::optional<UserText> refusal;
        if (!started) {
            const std::optional<UserText> reason = m_queue->queuedStartError(id);
            // No reason: no free slot, or a cookie copy that timed out; the
            // row stays due for the next pass.
            if (!reason || reason->key == QStringLiteral("downloads.cookieRefreshTimedOut"))
                continue;
            refusal = *reason;
        }
        const std::optional<RecurrenceRule> rule = row.recurrenceRule();
        const bool recurring = rule && rule->type != RecurrenceType::none;
        if (!refusal) {
            // A successful start resets the count. A pass without a free slot neither resets nor
            // raises it.
            m_scheduleStartAttempts.remove(id);
        } else {
            logLine(LogLevel::warning, QStringLiteral("📅 Scheduled start rejected for download ") +
                                           QString::number(id) + QStringLiteral(": ") + refusal->text);
            // With no count stored the first refusal gives 1 and the next gives 2, both below the
            // limit of 3, so the row is tried again on a later pass.
            const int attempts = m_scheduleStartAttempts.value(id, 0) + 1;
            if (attempts < maxScheduledStartAttempts) {
                m_scheduleStartAttempts.insert(id, attempts);
                continue;
            }
            m_scheduleStartAttempts.remove(id);
            // After the last refusal a one-off row is marked as failed with the reason. A
            // recurring row goes on to the re-arm below and only loses this occurrence.
            if (!recurring) {
                co_await m_deps.store->failDownload(id, refusal->text);
                if (!life)
                    co_return;
                continue;
            }
        }
        if (recurring) {
            // Uses a fresh clock reading instead of the pass's now: the start may have taken time,
            // and scheduleFor rejects a time that is no longer in the future. The row's time is
            // set, because isDue accepted this copy.
            const std::optional<Instant> next = nextRecurrenceAfter(*rule, *row.scheduledAt, m_deps.clock->now());
            if (next) {
                logLine(LogLevel::info, QStringLiteral("🔁 Recurring download ") + QString::number(id) +
                                            QStringLiteral(": next scheduled for ") +
                                            localTime(*next).toString(Qt::ISODate));
                co_await scheduleFor(id, *next, *rule);
            }
        } else {
            // Only a one-off row that started gets here, as a refused one has already left through
            // a continue. Its time is used up and is cleared.
            co_await cancelSchedule(id);
        }
        if (!life)
            co_return;
        // Shown after the re-arm, whose row change would otherwise clear it.
        if (refusal)
            publish(DownloadsState::Change::showing(*refusal));
    }
}

} // namespace korvel
