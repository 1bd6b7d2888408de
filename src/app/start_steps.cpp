#include "app/start_steps.h"

#include "core/logging/app_logger.h"

namespace korvel {
namespace {

QCoro::Task<> runNow(std::function<void()> work)
{
    work();
    co_return;
}

} // namespace

StartStep syncStartStep(QString name, std::function<void()> work, bool critical)
{
    return {std::move(name), [work = std::move(work)] { return runNow(work); }, critical};
}

QCoro::Task<> runStartSteps(std::vector<StartStep> steps)
{
    for (StartStep& step : steps) {
        try {
            auto running = step.run();
            co_await std::move(running);
        } catch (...) {
            if (step.critical)
                throw;
            appLogger().warning(QStringLiteral("[Boot] Start-up step \"") + step.name
                                    + QStringLiteral("\" failed; start-up goes on"),
                                LogError(std::current_exception()));
        }
    }
}

} // namespace korvel
