/*
 * Turns setup progress into telemetry: a shown event for the first attempt, a finished event for
 * each attempt that ends, and a closed event. attemptStarted stamps the attempt and, the first
 * time, the whole run; attemptFinished uses up the attempt's stamp and sets the phase that closed
 * later reports. Events go through the track callback, and the shown and closed events are each
 * followed by a flush whose errors are swallowed.
 */
#include "core/binaries/binary_setup_telemetry.h"

#include "core/binaries/single_flight.h"
#include "core/platform/timer_source.h"
#include "core/utils/async/detach.h"

namespace korvel {

namespace {
// Takes the list by value, so sorting leaves the caller's order alone. "ffmpeg" and "deno" give
// "deno,ffmpeg" in whichever order they came.
QString sortedJoined(QStringList ids)
{
    ids.sort();
    return ids.join(QLatin1Char(','));
}
} // namespace

BinarySetupTelemetry::BinarySetupTelemetry(Track track, Flush flush, std::shared_ptr<const Clock> clock,
                                           std::shared_ptr<TimerSource> timers, std::chrono::milliseconds closeFlushTimeout)
    : m_track(std::move(track))
    , m_flush(std::move(flush))
    , m_clock(std::move(clock))
    , m_timers(std::move(timers))
    , m_closeFlushTimeout(closeFlushTimeout)
{
}

void BinarySetupTelemetry::send(const QString& event, const QVariantMap& properties) const
{
    if (!m_track)
        return;
    try {
        m_track(event, properties);
    } catch (...) {
        // Telemetry never fails its callers.
    }
}

qint64 BinarySetupTelemetry::millisecondsSince(Instant start) const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_clock->now() - start).count();
}

void BinarySetupTelemetry::attemptStarted(const QStringList& missingIds)
{
    const Instant now = m_clock->now();
    m_attemptStartedAt = now;
    ++m_attempts;
    m_phase = QStringLiteral("preparing");
    // A retry counts up and resets the phase but sends no second shown event. m_shownAt keeps the
    // first start, so since_shown_ms spans all attempts.
    if (m_shownAt)
        return;
    m_shownAt = now;
    QVariantMap properties;
    properties.insert(QStringLiteral("missing"), sortedJoined(missingIds));
    properties.insert(QStringLiteral("missing_count"), missingIds.size());
    send(QStringLiteral("binary_setup_shown"), properties);
    // No limit is needed here because nobody waits for this flush.
    detach(flushQuietly(std::nullopt), nullptr);
}

void BinarySetupTelemetry::attemptFinished(const std::optional<QString>& errorCode, const QString& outcome,
                                           const QStringList& skipped)
{
    if (!m_attemptStartedAt)
        return;
    // Taking the start time out also clears it, so a second finish without a new start sends
    // nothing.
    const Instant started = *std::exchange(m_attemptStartedAt, std::nullopt);
    if (outcome == QLatin1String("failed") || outcome == QLatin1String("incomplete"))
        m_phase = QStringLiteral("failed");
    else if (outcome == QLatin1String("optional_missing"))
        m_phase = QStringLiteral("limited");
    else
        m_phase = QStringLiteral("done");
    QVariantMap properties;
    properties.insert(QStringLiteral("outcome"), outcome);
    properties.insert(QStringLiteral("attempt"), m_attempts);
    properties.insert(QStringLiteral("duration_ms"), millisecondsSince(started));
    properties.insert(QStringLiteral("since_shown_ms"), millisecondsSince(m_shownAt.value_or(started)));
    if (errorCode)
        properties.insert(QStringLiteral("error"), *errorCode);
    if (!skipped.isEmpty())
        properties.insert(QStringLiteral("skipped"), sortedJoined(skipped));
    send(QStringLiteral("binary_setup_finished"), properties);
}

QCoro::Task<void> BinarySetupTelemetry::closed()
{
    if (!m_shownAt)
        co_return;
    QVariantMap properties;
    properties.insert(QStringLiteral("phase"), m_phase);
    properties.insert(QStringLiteral("attempts"), m_attempts);
    properties.insert(QStringLiteral("since_shown_ms"), millisecondsSince(*m_shownAt));
    send(QStringLiteral("binary_setup_closed"), properties);
    co_await flushQuietly(m_closeFlushTimeout);
}

QCoro::Task<void> BinarySetupTelemetry::flushQuietly(std::optional<std::chrono::milliseconds> limit)
{
    if (!m_flush)
        co_return;
    // The flush runs on its own; with a limit, the caller stops waiting when it passes.
    auto done = std::make_shared<FlightSignal>();
    auto finished = std::make_shared<bool>(false);
    // All state comes in as parameters, because a coroutine keeps its parameters but not a
    // lambda's captures. It touches no member, so it can outlast this object.
    auto flushing = [](Flush flush, std::shared_ptr<FlightSignal> signal, std::shared_ptr<bool> over) -> QCoro::Task<void> {
        try {
            co_await flush();
        } catch (...) {
        }
        *over = true;
        Q_EMIT signal->done();
    };
    auto running = flushing(m_flush, done, finished);
    // A flush that ended without suspending has already emitted done, and waiting for a signal
    // that has passed would not end.
    if (*finished)
        co_return;
    std::unique_ptr<TimerSource::Handle> timer;
    // The flush and the timer emit the same signal, so whichever comes first ends the wait. The
    // handle is held until then.
    if (limit)
        timer = m_timers->singleShot(*limit, [done] { Q_EMIT done->done(); });
    co_await qCoro(done.get(), &FlightSignal::done);
}

} // namespace korvel
