/*
 * Declares the recorder for one run of the tool setup, which works through two callbacks, a clock
 * and a timer source handed in by its owner. Calls are expected as start and finish in pairs, then
 * closed.
 */
#pragma once

#include "core/platform/clock.h"

#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace korvel {

class TimerSource;

// How the first-run tool setup went: shown, each attempt's end, and the close.
class BinarySetupTelemetry final {
public:
    using Track = std::function<void(const QString& event, const QVariantMap& properties)>;
    using Flush = std::function<QCoro::Task<void>()>;

    BinarySetupTelemetry(Track track, Flush flush, std::shared_ptr<const Clock> clock, std::shared_ptr<TimerSource> timers,
                         std::chrono::milliseconds closeFlushTimeout = std::chrono::milliseconds(1500));

    void attemptStarted(const QStringList& missingIds);
    void attemptFinished(const std::optional<QString>& errorCode, const QString& outcome, const QStringList& skipped = {});
    QCoro::Task<void> closed();

    QString phase() const { return m_phase; }

private:
    void send(const QString& event, const QVariantMap& properties) const;
    QCoro::Task<void> flushQuietly(std::optional<std::chrono::milliseconds> limit);
    qint64 millisecondsSince(Instant start) const;

    Track m_track;
    Flush m_flush;
    std::shared_ptr<const Clock> m_clock;
    std::shared_ptr<TimerSource> m_timers;
    std::chrono::milliseconds m_closeFlushTimeout;
    // Set by the first attemptStarted and kept from then on; while it is empty, closed sends
    // nothing.
    std::optional<Instant> m_shownAt;
    // Holds a value only between an attempt's start and its finish.
    std::optional<Instant> m_attemptStartedAt;
    int m_attempts = 0;
    // One of "preparing", "failed", "limited" or "done"; a new attempt sets it back to
    // "preparing".
    QString m_phase = QStringLiteral("preparing");
};

} // namespace korvel
