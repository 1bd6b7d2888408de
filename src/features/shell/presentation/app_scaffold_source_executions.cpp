/*
 * Repairs and resumes durable source executions at start-up, and resumes admitted ones once the
 * home screen is mounted. bindSourceExecutions has to run first, because it fills the members the
 * recovery uses and installs this shell's entry in the live admission slot. The recovery repairs
 * abandoned preparation, publishes pending notifications and then resumes. It ends by opening a
 * latch, after a failure too, and the scheduler's due work waits on that latch.
 */
#include "features/shell/presentation/app_scaffold_state.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/logging/app_logger.h"
#include "features/shell/presentation/app_scaffold_stores.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/process/latch.h"
#include "features/shell/presentation/shell_execution_runs.h"
#include "features/executions/domain/execution_notifications.h"
#include "features/executions/domain/source_execution_activity.h"
#include "features/executions/domain/source_live_admission_slot.h"

#include <stdexcept>

namespace korvel {

namespace {

// The live watch's admission as this shell installs it: a named type, so the
// shell can tell at its end whether the slot still holds its own entry.
struct ShellSourceLiveAdmission {
    QPointer<AppScaffoldState> shell;
    // Compared by address and not called through; calls go through the QPointer, which turns null
    // with the shell.
    const AppScaffoldState* owner = nullptr;
    void operator()(const QString& executionId) const
    {
        if (shell)
            shell->resumeAdmittedSourceExecution(executionId);
    }
};

} // namespace

void AppScaffoldState::bindSourceExecutions()
{
    m_sourceExecutions = m_stores->sourceExecutions();
    m_sourceLiveWatch = m_stores->sourceLiveWatch();
    m_stores->sourceLiveAdmission()->admit = ShellSourceLiveAdmission{this, this};
}

void AppScaffoldState::withdrawSourceLiveAdmission()
{
    if (!m_sourceLiveWatch || !m_stores->sourceLiveAdmission.built())
        return;
    // A newer shell may have put its own entry in; that one stays.
    auto& slot = *m_stores->sourceLiveAdmission();
    // target gives null when the slot is empty or holds another type, and the owner tells the
    // entries of two shells apart.
    if (const auto* mine = slot.admit.target<ShellSourceLiveAdmission>(); mine && mine->owner == this)
        slot.admit = {};
}

bool AppScaffoldState::sourceExecutionRecoveryEnded() const
{
    // False before start() has made the latch, and true after a failed recovery as well.
    return m_sourceExecutionRecovery && m_sourceExecutionRecovery->isOpen();
}

QCoro::Task<> AppScaffoldState::recoverSourceExecutionsOnStartup()
{
    // Held locally, so the latch can still be opened when the shell has gone during the await.
    const std::shared_ptr<Latch> recovered = m_sourceExecutionRecovery;
    const Lifetime life(this);
    // A failure is kept as a value, so the open() below is reached; otherwise due work would wait
    // for good.
    const Caught<void> recovery = co_await caught(runSourceExecutionRecovery());
    if (recovery.isFailure()) {
        appLogger().error(QStringLiteral("Durable source startup recovery failed; due work remains enabled"),
                          LogError(recovery.exceptionOrNull()));
        if (life)
            m_startupRecoveryFailed = true;
    }
    recovered->open();
}

QCoro::Task<> AppScaffoldState::runSourceExecutionRecovery()
{
    const Lifetime life(this);
    const std::shared_ptr<SourceExecutionActivity> executions = m_sourceExecutions;
    auto recovering = executions->recoverAbandonedPreparation();
    co_await std::move(recovering);
    if (!life)
        co_return;
    auto publishing = publishPendingExecutionNotifications();
    co_await std::move(publishing);
    if (life)
        resumeRecoveredSourceExecutions();
}

QCoro::Task<> AppScaffoldState::publishPendingExecutionNotifications()
{
    const std::shared_ptr<ExecutionNotifications> delivery = m_stores->notificationDelivery();
    auto publishing = delivery->publishPending();
    co_await std::move(publishing);
}

void AppScaffoldState::onHomeScreenNowOrAfterFrame(std::function<void()> action)
{
    if (m_homeScreen) {
        action();
        return;
    }
    // The screen is looked for once more after the frame; if it is still missing, the action is
    // dropped and not queued again.
    scheduleAfterFrame([this, action] {
        if (m_homeScreen)
            action();
    });
}

void AppScaffoldState::resumeAdmittedSourceExecution(const QString& executionId)
{
    const std::shared_ptr<ShellExecutionRuns> runs = m_ports.executionRuns;
    onHomeScreenNowOrAfterFrame([runs, executionId] { runs->run(executionId); });
}

void AppScaffoldState::resumeRecoveredSourceExecutions()
{
    const std::shared_ptr<ShellExecutionRuns> runs = m_ports.executionRuns;
    onHomeScreenNowOrAfterFrame([runs] { runs->resumeRecovered(); });
}

} // namespace korvel
