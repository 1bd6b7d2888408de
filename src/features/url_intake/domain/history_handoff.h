#pragma once

#include <QCoroTask>

namespace korvel {

// The download history a start is handed to: brought into view when a
// request begins, and up to date once it left a row there.
class HistoryHandoff {
public:
    virtual ~HistoryHandoff() = default;

    virtual void reveal() = 0;
    virtual QCoro::Task<void> synchronize() = 0;
};

} // namespace korvel
