/*
 * Forwards what the players ask of their window to the root view's main window, shell and snack
 * bar, which are looked up at call time. A missing shell, window or bar makes the call do nothing
 * or give no value; show has no such check and needs the root view loaded.
 */
#include "app/root_player_window.h"

#include "app/root_view.h"
#include "core/ui/app_snack_bar.h"
#include "features/shell/presentation/app_scaffold_state.h"

#include <QPointer>
#include <QQuickWindow>

namespace korvel {

QCoro::Task<> RootPlayerWindow::show() { return m_root.showMainWindow(); }

QCoro::Task<> RootPlayerWindow::endOfFrame()
{
    if (QPointer<AppScaffoldState> shell = m_root.shell()) {
        auto frame = shell->endOfFrame();
        co_await std::move(frame);
    }
}

std::optional<QRect> RootPlayerWindow::bounds() const
{
    // A hidden window counts as having no bounds.
    if (QQuickWindow* shown = m_root.window(); shown && shown->isVisible())
        return shown->geometry();
    return std::nullopt;
}

void RootPlayerWindow::showError(const QString& message)
{
    if (AppSnackBar* bar = m_root.snackBar())
        bar->error(message);
}

void RootPlayerWindow::showInfo(const QString& message)
{
    if (AppSnackBar* bar = m_root.snackBar())
        bar->info(message);
}

void RightPanelPlaybackFollower::follow(const DownloadEntity& download)
{
    if (AppScaffoldState* shell = m_root.shell())
        shell->rightPanel()->followPlayback(download);
}

} // namespace korvel
