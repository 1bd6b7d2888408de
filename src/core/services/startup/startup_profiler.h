#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace korvel {

struct StartupMark {
    QString name;
    qint64 totalMs;
    qint64 deltaMs;
};

// Time marks between start-up steps, written to the log at warning level so
// they reach the log file.
class StartupProfiler {
public:
    using LogSink = std::function<void(const QString& line)>;

    // The default sink writes each line as a warning of the application logger.
    explicit StartupProfiler(std::shared_ptr<const Clock> clock, LogSink sink = {});

    // Sets the label, clears the marks and restarts the stopwatch from 0.
    void reset(const QString& label);
    void mark(const QString& name);
    // With `last`, every later mark is also written on its own line.
    void logSummary(const QString& phase, bool last = false);
    QString buildSummary(const QString& phase) const;

    const std::vector<StartupMark>& marks() const { return m_marks; }
    // Milliseconds from the start to the named mark, or none.
    std::optional<qint64> totalMsOf(const QString& name) const;
    const QString& label() const { return m_label; }

private:
    std::shared_ptr<const Clock> m_clock;
    LogSink m_sink;
    std::optional<Instant> m_start;
    std::vector<StartupMark> m_marks;
    QString m_label = QStringLiteral("startup");
    bool m_lateMarksLogged = false;
};

} // namespace korvel
