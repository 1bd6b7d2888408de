/*
 * Opens the execution dialog and the format choice for the home screen, and clears the batch
 * selection on request. The calls do nothing when there is no screen. The dialog runs as a
 * detached coroutine that clears the selection before it opens and again after it closes.
 */
#include "features/home/presentation/home_screen_executions.h"

#include "core/utils/async/detach.h"
#include "core/utils/async/lifetime.h"
#include "core/utils/required_port.h"
#include "features/home/presentation/batch_selection_notifier.h"
#include "features/home/presentation/execution_control/hero_format_choice.h"
#include "features/home/presentation/execution_control/home_shown_view.h"
#include "features/shell/presentation/right_panel_notifier.h"

namespace korvel {

namespace {

// A free function with its parameters taken by value: they live in the coroutine's frame, so the
// wait does not depend on the HomeScreenExecutions that started it.
QCoro::Task<> showExecutionDialog(const QObject* screen, CurrentValue<BatchSelectionNotifier> selection,
                                  std::shared_ptr<HomeShownView> view, QString executionId,
                                  HomeExecutionDialogSources sources)
{
    const Lifetime life(screen);
    selection()->clear();
    auto showing = runHomeExecutionDialog(view->shownView(), std::move(executionId), std::move(sources));
    co_await std::move(showing);
    // The shown view is asked for again, as it may have changed or gone during the wait.
    if (life && view->shownView())
        selection()->clear();
}

} // namespace

HomeScreenExecutions::HomeScreenExecutions(Sources sources)
    : m_screen(sources.screen)
    , m_sources(std::move(sources))
{
    constexpr const char* owner = "HomeScreenExecutions";
    requiredPort(m_sources.view, owner, "HomeShownView");
    requiredPort(m_sources.formatChoice, owner, "HeroFormatChoice");
}

void HomeScreenExecutions::clearSelection()
{
    if (m_screen)
        m_sources.selection()->clear();
}

void HomeScreenExecutions::openExecutionDialog(const QString& executionId, std::shared_ptr<HomeExecutionOpener> opener)
{
    if (!m_screen)
        return;
    // A copy for this opening, so the opener and the panel set below do not stay in m_sources.
    HomeExecutionDialogSources dialog = m_sources.dialog;
    dialog.opener = std::move(opener);
    dialog.rightPanel = m_sources.rightPanel();
    detach(showExecutionDialog(m_screen, m_sources.selection, m_sources.view, executionId, std::move(dialog)), m_screen);
}

void HomeScreenExecutions::chooseExecutionFormat(const QString& executionId)
{
    if (m_screen)
        detach(m_sources.formatChoice->chooseHeroDownloadOptions(executionId), m_screen);
}

} // namespace korvel
