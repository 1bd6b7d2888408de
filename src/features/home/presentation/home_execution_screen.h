#pragma once

#include <QString>
#include <memory>

namespace korvel {

class HomeExecutionOpener;

// The home screen's side of opening an execution row: the selection it
// clears first and the dialogs the execution opens in.
class HomeExecutionScreen {
public:
    virtual ~HomeExecutionScreen() = default;

    virtual void clearSelection() = 0;
    // A group execution's detail dialog, whose menu runs through `opener`.
    virtual void openExecutionDialog(const QString& executionId, std::shared_ptr<HomeExecutionOpener> opener) = 0;
    // The format choice of an execution that waits for the user's.
    virtual void chooseExecutionFormat(const QString& executionId) = 0;
};

} // namespace korvel
