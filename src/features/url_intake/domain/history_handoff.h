#pragma once

#include <QCoroTask>

namespace korvel {

// Brings the download history up to date for a start handed off to it.
class HistoryHandoff {
public:
    virtual ~HistoryHandoff() = default;

    virtual QCoro::Task<void> synchronize() = 0;
};

} // namespace korvel
