/*
 * Joins two shared parts behind the hand-off interface of the url intake: revealing goes straight
 * to the screen's prompter, while synchronizing runs a coroutine on the history service.
 */
#include "features/home/wiring/home_history_handoff.h"

#include "features/home/presentation/download_history_handoff.h"
#include "features/home/presentation/home_screen_prompter.h"

#include <stdexcept>

namespace korvel {

namespace {

// The parameter is taken by value, so the coroutine frame owns the service until its
// synchronization has ended.
QCoro::Task<void> synchronizeWith(std::shared_ptr<DownloadHistoryHandoffService> history) {
    auto syncing = history->synchronize();
    co_await std::move(syncing);
}

} // namespace

HomeHistoryHandoff::HomeHistoryHandoff(std::shared_ptr<HomeScreenPrompter> screen,
                                       std::shared_ptr<DownloadHistoryHandoffService> history)
    : m_screen(std::move(screen))
    , m_history(std::move(history)) {
    // Both parts are checked here once, so the methods below can use them without a null test.
    if (!m_screen)
        throw std::invalid_argument("HomeHistoryHandoff: the HomeScreenPrompter is required");
    if (!m_history)
        throw std::invalid_argument("HomeHistoryHandoff: the DownloadHistoryHandoffService is required");
}

void HomeHistoryHandoff::reveal() {
    m_screen->revealDownloadHistory();
}

// The service is held by the task, not through `this`: the flows may drop the hand-off meanwhile.
QCoro::Task<void> HomeHistoryHandoff::synchronize() {
    return synchronizeWith(m_history);
}

} // namespace korvel
