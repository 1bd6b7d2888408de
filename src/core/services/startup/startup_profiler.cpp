/*
 * Collects named marks with the time since the start and since the mark before, and hands text
 * lines to a sink. Marks are silent until logSummary() is called with `last`; from then on each is
 * also written at once, until reset() goes back to silent collecting.
 */
#include "core/services/startup/startup_profiler.h"

#include "core/logging/app_logger.h"

namespace korvel {

namespace {
const QString kPrefix = QStringLiteral("\u23F1\uFE0F [Startup] ");
}

StartupProfiler::StartupProfiler(std::shared_ptr<const Clock> clock, LogSink sink)
    : m_clock(std::move(clock))
    , m_sink(sink ? std::move(sink) : [](const QString& line) { appLogger().warning(line); })
{
}

void StartupProfiler::reset(const QString& label)
{
    m_label = label;
    m_marks.clear();
    m_lateMarksLogged = false;
    m_start = m_clock->now();
}

void StartupProfiler::mark(const QString& name)
{
    // A mark without an earlier reset() starts the stopwatch itself, at about 0 ms.
    if (!m_start)
        reset(m_label);
    const qint64 total = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock->now() - *m_start).count();
    // Marks at 120 ms and 200 ms get deltas of 120 and 80.
    const qint64 delta = total - (m_marks.empty() ? 0 : m_marks.back().totalMs);
    m_marks.push_back({name, total, delta});
    if (m_lateMarksLogged)
        m_sink(kPrefix + QStringLiteral("%1 %2: +%3ms (%4ms total)").arg(m_label, name).arg(delta).arg(total));
}

QString StartupProfiler::buildSummary(const QString& phase) const
{
    const QString head = kPrefix + m_label + QLatin1Char(' ') + phase + QStringLiteral(": ");
    if (m_marks.empty())
        return head + QStringLiteral("no marks recorded");
    QStringList parts;
    for (const StartupMark& m : m_marks)
        parts << QStringLiteral("%1 %2ms").arg(m.name).arg(m.totalMs);
    return head + parts.join(QStringLiteral(" | "));
}

void StartupProfiler::logSummary(const QString& phase, bool last)
{
    // Takes effect even when there are no marks and so no summary is written.
    if (last)
        m_lateMarksLogged = true;
    if (!m_marks.empty())
        m_sink(buildSummary(phase));
}

std::optional<qint64> StartupProfiler::totalMsOf(const QString& name) const
{
    // When a name was marked twice, the earliest mark answers.
    for (const StartupMark& m : m_marks)
        if (m.name == name)
            return m.totalMs;
    return std::nullopt;
}

} // namespace korvel
