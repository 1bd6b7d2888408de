#pragma once

#include "core/providers/current_value.h"
#include "features/home/presentation/home_execution_dialog.h"
#include "features/home/presentation/home_execution_screen.h"

#include <QObject>
#include <QPointer>
#include <memory>

namespace korvel {

class BatchSelectionNotifier;
class HeroFormatChoice;
class HomeShownView;
class RightPanelNotifier;

// The home screen's side of an opened execution row, while the screen
// lives: it clears the list's selection, shows a group execution in its
// detail dialog (clearing the selection again once it closes over the
// screen) and asks for the format of one that waits for it.
class HomeScreenExecutions final : public HomeExecutionScreen {
public:
    struct Sources {
        // The screen these belong to: nothing opens once it is gone.
        const QObject* screen = nullptr;
        // Read at each opening, as they are then.
        CurrentValue<BatchSelectionNotifier> selection;
        CurrentValue<RightPanelNotifier> rightPanel;
        std::shared_ptr<HomeShownView> view;
        std::shared_ptr<HeroFormatChoice> formatChoice;
        // What the detail dialog borrows, but for its opener and right
        // panel, which come with each opening.
        HomeExecutionDialogSources dialog;
    };

    explicit HomeScreenExecutions(Sources sources);

    void clearSelection() override;
    void openExecutionDialog(const QString& executionId, std::shared_ptr<HomeExecutionOpener> opener) override;
    void chooseExecutionFormat(const QString& executionId) override;

private:
    QPointer<const QObject> m_screen;
    Sources m_sources;
};

} // namespace korvel
