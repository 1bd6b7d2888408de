#pragma once

#include "features/download_list/domain/group_grid_menus.h"

#include <QCoroTask>
#include <QString>

namespace korvel {

// What the execution detail dialog's menu, banner and item buttons ask of
// the screen that opened it, for the execution it shows.
class PlaylistExecutionDetailCommands {
public:
    virtual ~PlaylistExecutionDetailCommands() = default;

    virtual QCoro::Task<> runAction(QString executionId, PlaylistExecutionAction action) = 0;
    // Retries whatever the execution's state calls for.
    virtual QCoro::Task<> retry(QString executionId) = 0;
    virtual QCoro::Task<> retryItem(QString executionId, QString videoId) = 0;
    virtual QCoro::Task<> changeDestination(QString executionId) = 0;
};

} // namespace korvel
