#include "app/start_steps.h"

#include "core/logging/app_logger.h"

namespace korvel {
namespace {

QCoro::Task<> runNow(std::function<void()> work)
{
    work();
    co_return;
}

QCoro::Task<> nothing() { co_return; }

QString millisecondsSince(Instant start, const Clock& clock)
{
    return QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count());
}

} // namespace

StartStep syncStartStep(QString name, std::function<void()> work, bool critical)
{
    return {std::move(name), [work = std::move(work)] { return runNow(work); }, critical};
}

StartStep absentStartStep(QString name) { return {std::move(name), nothing, false, true}; }

// The lines are warnings, as the start-up profiler's marks are, so the time
// of each step reaches the log file.
QCoro::Task<> runStartSteps(std::vector<StartStep> steps, std::shared_ptr<const Clock> clock)
{
    for (StartStep& step : steps) {
        if (step.absent) {
            appLogger().warning(QStringLiteral("[Boot] ") + step.name + QStringLiteral(": not present in this build"));
            continue;
        }
        const Instant start = clock->now();
        try {
            auto running = step.run();
            co_await std::move(running);
        } catch (...) {
            appLogger().warning(QStringLiteral("[Boot] Start-up step \"") + step.name + QStringLiteral("\" failed after ")
                                    + millisecondsSince(start, *clock)
                                    + (step.critical ? QStringLiteral(" ms; start-up stops")
                                                     : QStringLiteral(" ms; start-up goes on")),
                                LogError(std::current_exception()));
            if (step.critical)
                throw;
            continue;
        }
        appLogger().warning(QStringLiteral("[Boot] ") + step.name + QStringLiteral(" done in ")
                            + millisecondsSince(start, *clock) + QStringLiteral(" ms"));
    }
}

} // namespace korvel
