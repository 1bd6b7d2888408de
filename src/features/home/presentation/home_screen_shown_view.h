#pragma once

#include "features/home/presentation/execution_control/home_shown_view.h"

namespace korvel {

class HomeScreenState;

// The home screen's item while the screen lives and shows one.
class HomeScreenShownView final : public HomeShownView {
public:
    explicit HomeScreenShownView(const HomeScreenState* screen);

    QPointer<QObject> shownView() const override;

private:
    QPointer<const HomeScreenState> m_screen;
};

} // namespace korvel
