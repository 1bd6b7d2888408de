/*
 * Runs start-up steps strictly one after another: each is awaited to its end before the next
 * begins, so a step may rely on what earlier ones left behind. Each step's outcome becomes a log
 * line, and only a critical step's error leaves the loop.
 */
#include "app/start_steps.h"

#include "core/logging/app_logger.h"

namespace korvel {
namespace {

// The cast cuts towards zero, so a step of 1.9 ms is logged as 1.
QString millisecondsSince(Instant start, const Clock& clock)
{
    return QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count());
}

// Only its name: the runner logs it as absent and runs nothing.
class AbsentStartStep final : public StartupStep {
public:
    explicit AbsentStartStep(QString name)
        : m_name(std::move(name))
    {
    }
    QString name() const override { return m_name; }
    QCoro::Task<> run() override { return finishedStartStep(); }

private:
    QString m_name;
};

} // namespace

QCoro::Task<> finishedStartStep() { co_return; }

StartStep absentStartStep(QString name) { return {std::make_shared<AbsentStartStep>(std::move(name)), false, true}; }

// The lines are warnings, as the start-up profiler's marks are, so the time
// of each step reaches the log file.
QCoro::Task<> runStartSteps(std::vector<StartStep> steps, std::shared_ptr<const Clock> clock)
{
    for (StartStep& step : steps) {
        const QString name = step.step->name();
        if (step.absent) {
            appLogger().warning(QStringLiteral("[Boot] ") + name + QStringLiteral(": not present in this build"));
            continue;
        }
        const Instant start = clock->now();
        // The try covers the call as well as the await: a member step that returns nothing throws
        // straight out of run(), while a task's error appears only at the co_await.
        try {
            auto running = step.step->run();
            co_await std::move(running);
        } catch (...) {
            appLogger().warning(QStringLiteral("[Boot] Start-up step \"") + name + QStringLiteral("\" failed after ")
                                    + millisecondsSince(start, *clock)
                                    + (step.critical ? QStringLiteral(" ms; start-up stops")
                                                     : QStringLiteral(" ms; start-up goes on")),
                                LogError(std::current_exception()));
            // Rethrowing leaves the loop, so the steps after a failed critical one never start.
            if (step.critical)
                throw;
            continue;
        }
        appLogger().warning(QStringLiteral("[Boot] ") + name + QStringLiteral(" done in ")
                            + millisecondsSince(start, *clock) + QStringLiteral(" ms"));
    }
}

} // namespace korvel
