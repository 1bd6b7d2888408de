#pragma once

#include "features/url_intake/domain/history_handoff.h"

#include <memory>

namespace korvel {

class DownloadHistoryHandoffService;
class HomeScreenPrompter;

// The home screen's history as the home flows hand their starts to it: the
// screen's prompter brings it into view, the hand-off service clears what
// would hide the new row.
class HomeHistoryHandoff final : public HistoryHandoff {
public:
    // Throws std::invalid_argument naming a missing part.
    HomeHistoryHandoff(std::shared_ptr<HomeScreenPrompter> screen,
                       std::shared_ptr<DownloadHistoryHandoffService> history);

    void reveal() override;
    QCoro::Task<void> synchronize() override;

private:
    std::shared_ptr<HomeScreenPrompter> m_screen;
    std::shared_ptr<DownloadHistoryHandoffService> m_history;
};

} // namespace korvel
