/*
 * Lets the user pick a download format for an execution that waits for one, then sets it going
 * again. Requests pass through chooseHeroDownloadOptions, which lines them up behind each other on
 * a chain of latches and hands each in turn to handleChoice. That step reads the session anew,
 * shows the sheet and stores the chosen plan before it resumes the execution; the runner is
 * started only when the resume succeeds. A stored choice is dropped once its execution is gone or
 * in a terminal state.
 */
#include "features/home/presentation/execution_control/home_hero_choice.h"

#include "core/errors/app_exception.h"
#include "core/errors/result.h"
#include "core/utils/process/latch.h"
#include "core/utils/required_port.h"
#include "core/utils/url/platform_detector.h"
#include "features/download_model/domain/entities/video_info.h"
#include "features/executions/domain/playlist_execution_controls.h"
#include "features/executions/domain/playlist_execution_starter.h"
#include "features/home/presentation/execution_control/home_shown_view.h"
#include "features/download_submission/domain/batch_download_plan.h"
#include "features/download_submission/domain/pending_hero_choices.h"
#include "features/url_intake/presentation/intake_prompter.h"

namespace korvel {

HomeHeroChoice::HomeHeroChoice(Deps deps)
    : m_deps(std::move(deps))
    , m_tail(std::make_shared<Latch>())
{
    constexpr const char* owner = "HomeHeroChoice";
    requiredPort(m_deps.executions, owner, "PlaylistExecutionControls");
    requiredPort(m_deps.choices, owner, "PendingHeroChoices");
    requiredPort(m_deps.view, owner, "HomeShownView");
    requiredPort(m_deps.prompter, owner, "IntakePrompter");
    requiredPort(m_deps.runner, owner, "PlaylistExecutionStarter");
    // The first request waits on this latch, so it must start open or that request would never
    // proceed.
    m_tail->open();
}

HomeHeroChoice::~HomeHeroChoice() = default;

bool HomeHeroChoice::mounted() const { return !m_deps.view->shownView().isNull(); }

QCoro::Task<> HomeHeroChoice::chooseHeroDownloadOptions(QString executionId)
{
    // Keeps the object alive across the waits below, even if its last outside owner lets go
    // meanwhile.
    const auto self = shared_from_this();
    // An execution already queued or being handled is not queued twice; the repeated request
    // returns at once.
    if (m_inProgress.contains(executionId))
        co_return;
    m_inProgress.insert(executionId);
    // Nothing suspends between reading the tail and replacing it, so the chain follows the call
    // order: with requests A, B and C, B waits on A's latch and C on B's.
    const std::shared_ptr<Latch> previous = m_tail;
    const auto mine = std::make_shared<Latch>();
    m_tail = mine;
    auto waiting = previous->wait();
    co_await std::move(waiting);
    // A failure is held back until the id is removed and the latch is open. Thrown straight away,
    // it would leave the next requests waiting forever and this execution refused from then on.
    const Caught<void> handled = co_await caught(handleChoice(executionId));
    m_inProgress.remove(executionId);
    mine->open();
    if (handled.isFailure())
        std::rethrow_exception(handled.exceptionOrNull());
}

QCoro::Task<> HomeHeroChoice::handleChoice(QString executionId)
{
    const auto self = shared_from_this();
    // The screen may have gone while this request stood in the queue.
    if (!mounted())
        co_return;
    auto reading = m_deps.executions->getSession(executionId);
    const std::optional<PlaylistExecutionSession> session = co_await std::move(reading);
    if (!mounted())
        co_return;
    if (!session || isTerminal(session->state)) {
        m_deps.choices->remove(executionId);
        co_return;
    }
    // An execution that is no longer waiting, or is not meant to run, shows no sheet and keeps its
    // stored choice.
    if (session->state != PlaylistExecutionState::awaitingChoice
        || session->controlIntent != PlaylistExecutionControlIntent::run)
        co_return;
    std::optional<PendingHeroChoice> pending = m_deps.choices->find(executionId);
    if (!pending) {
        // The home screen was built again since the item waited: its
        // preparation plans it again and asks anew.
        auto returning = m_deps.executions->resumeAwaitingChoice(executionId);
        if (co_await std::move(returning))
            wakeHeroChoice(executionId);
        co_return;
    }
    auto showing = m_deps.prompter->chooseDownloadConfig(
        pending->info, PlatformDetector::detectPlatform(session->sourceUrl), pending->preset, 0);
    const std::optional<DownloadConfig> config = co_await std::move(showing);
    // Closing the sheet without a quality changes nothing: the execution goes on waiting and can
    // be asked about again.
    if (!mounted() || !config || config->selectedQualities.isEmpty())
        co_return;
    // The plan is set on a local copy, so it has to be put back, and before the resume, for the
    // started execution to find it.
    pending->plan = BatchDownloadPlan::forConfig(*config);
    m_deps.choices->put(executionId, *pending);
    auto returning = m_deps.executions->resumeAwaitingChoice(executionId);
    if (co_await std::move(returning)) {
        wakeHeroChoice(executionId);
        co_return;
    }
    // The resume was refused, so the plan just stored is kept only if the execution has not ended.
    auto dropping = dropChoiceOfEndedExecution(executionId);
    co_await std::move(dropping);
}

QCoro::Task<> HomeHeroChoice::dropChoiceOfEndedExecution(QString executionId)
{
    const auto self = shared_from_this();
    auto reading = m_deps.executions->getSession(executionId);
    const std::optional<PlaylistExecutionSession> session = co_await std::move(reading);
    if (!session || isTerminal(session->state))
        m_deps.choices->remove(executionId);
}

void HomeHeroChoice::wakeHeroChoice(const QString& executionId) const
{
    // The execution has already left its waiting state here, so a failed start is logged rather
    // than thrown to the caller.
    try {
        m_deps.runner->startPlaylistExecution(executionId);
    } catch (...) {
        if (m_deps.log)
            m_deps.log(LogLevel::error, QStringLiteral("[Hero choice] Resume failed for ") + executionId
                                            + QStringLiteral(": ") + errorText(std::current_exception()));
    }
}

} // namespace korvel
