/*
 * Answers with the home screen's current item, or with a null pointer once the screen has been
 * destroyed.
 */
#include "features/home/presentation/home_screen_shown_view.h"

#include "features/home/presentation/home_screen_state.h"

namespace korvel {

HomeScreenShownView::HomeScreenShownView(const HomeScreenState* screen)
    : m_screen(screen)
{
}

QPointer<QObject> HomeScreenShownView::shownView() const { return m_screen ? m_screen->view() : nullptr; }

} // namespace korvel
