#pragma once

#include "core/platform/clock.h"

#include <QString>
#include <memory>
#include <vector>

namespace korvel {

class AppLogger;

// Time marks between start-up steps, so the log shows what each step cost.
class StartupProfiler {
public:
    struct Mark {
        QString name;
        double totalMs;
        double sincePreviousMs;
    };

    StartupProfiler(std::shared_ptr<const Clock> clock, AppLogger& logger);

    // Clears the marks and restarts the stopwatch under a new label.
    void reset(const QString& label);
    void mark(const QString& name);
    // Logs all marks in one line; `last` turns on logging of later marks one by one.
    void logSummary(const QString& name, bool last = false);
    const std::vector<Mark>& marks() const { return m_marks; }
    // Milliseconds from the reset to the named mark, or -1 when it was not recorded.
    double totalMsOf(const QString& name) const;
    const QString& label() const { return m_label; }

private:
    std::shared_ptr<const Clock> m_clock;
    AppLogger& m_logger;
    QString m_label;
    Instant m_start;
    Instant m_previous;
    std::vector<Mark> m_marks;
    bool m_summaryDone = false;
};

} // namespace korvel
