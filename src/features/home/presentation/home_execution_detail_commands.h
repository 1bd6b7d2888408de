#pragma once

#include "features/playlists/presentation/playlist_execution_detail_commands.h"

#include <memory>

namespace korvel {

class HomeExecutionControl;
class HomeExecutionOpener;

// The detail dialog's commands on the home screen: its menu runs the
// opener's execution actions on the fresh execution, its retries and new
// destination go to the execution control. Both belong to the screen,
// which may go before the dialog: a command then does nothing.
class HomeExecutionDetailCommands final : public PlaylistExecutionDetailCommands {
public:
    HomeExecutionDetailCommands(const std::shared_ptr<HomeExecutionOpener>& opener,
                                const std::shared_ptr<HomeExecutionControl>& control);

    QCoro::Task<> runAction(QString executionId, PlaylistExecutionAction action) override;
    QCoro::Task<> retry(QString executionId) override;
    QCoro::Task<> retryItem(QString executionId, QString videoId) override;
    QCoro::Task<> changeDestination(QString executionId) override;

private:
    std::weak_ptr<HomeExecutionOpener> m_opener;
    std::weak_ptr<HomeExecutionControl> m_control;
};

} // namespace korvel
