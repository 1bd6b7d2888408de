#include "core/services/startup/startup_profiler.h"

#include "core/logging/app_logger.h"

namespace korvel {

namespace {
double msBetween(Instant from, Instant to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}
} // namespace

StartupProfiler::StartupProfiler(std::shared_ptr<const Clock> clock, AppLogger& logger)
    : m_clock(std::move(clock))
    , m_logger(logger)
    , m_start(m_clock->now())
    , m_previous(m_start)
{
}

void StartupProfiler::reset(const QString& label)
{
    m_label = label;
    m_start = m_previous = m_clock->now();
    m_marks.clear();
    m_summaryDone = false;
}

void StartupProfiler::mark(const QString& name)
{
    const Instant now = m_clock->now();
    m_marks.push_back({name, msBetween(m_start, now), msBetween(m_previous, now)});
    m_previous = now;
    if (m_summaryDone)
        m_logger.warning(QStringLiteral("[Startup] %1 %2 +%3ms (%4ms)")
                             .arg(m_label, name)
                             .arg(m_marks.back().sincePreviousMs, 0, 'f', 1)
                             .arg(m_marks.back().totalMs, 0, 'f', 1));
}

void StartupProfiler::logSummary(const QString& name, bool last)
{
    QStringList parts;
    for (const Mark& m : m_marks)
        parts << QStringLiteral("%1=%2ms(+%3)").arg(m.name).arg(m.totalMs, 0, 'f', 1).arg(m.sincePreviousMs, 0, 'f', 1);
    m_logger.warning(QStringLiteral("[Startup] %1/%2: %3").arg(m_label, name, parts.join(QStringLiteral(", "))));
    if (last)
        m_summaryDone = true;
}

double StartupProfiler::totalMsOf(const QString& name) const
{
    for (const Mark& m : m_marks)
        if (m.name == name)
            return m.totalMs;
    return -1;
}

} // namespace korvel
