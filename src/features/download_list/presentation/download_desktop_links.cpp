#include "features/download_list/presentation/download_desktop_links.h"

#include "core/platform/desktop/desktop_files.h"

#include <QClipboard>
#include <QGuiApplication>

namespace korvel {

bool SystemDownloadLinks::copyText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    return true;
}

QCoro::Task<bool> SystemDownloadLinks::openInBrowser(QString url) {
    if (!m_desktop)
        co_return false;
    const auto desktop = m_desktop;
    auto opening = desktop->open(url);
    const DesktopLaunchResult result = co_await std::move(opening);
    co_return result.ok;
}

} // namespace korvel
