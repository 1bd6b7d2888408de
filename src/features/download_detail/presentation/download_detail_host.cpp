#include "features/download_detail/presentation/download_detail_host.h"

#include "features/downloads/presentation/downloads_notifier.h"

namespace korvel {

DownloadDetailHost::DownloadDetailHost(DownloadDetailModel::Deps deps, QObject* parent)
    : QObject(parent)
    , m_deps(std::move(deps)) {}

DownloadEntity DownloadDetailHost::row(qint64 downloadId) const {
    DownloadEntity row;
    row.id = downloadId;
    for (const DownloadEntity& download : m_deps.downloads->state().downloads) {
        if (download.id == downloadId)
            row = download;
    }
    return row;
}

DownloadDetailModel* DownloadDetailHost::open(qint64 downloadId, QObject* view) {
    return new DownloadDetailModel(m_deps, row(downloadId), view ? view : this);
}

PanelPlayerModel* DownloadDetailHost::openPlayer(qint64 downloadId, bool panelVisible, bool autoPlay, QObject* view) {
    if (!m_players)
        return nullptr;
    const DownloadEntity download = row(downloadId);
    auto* player = new PanelPlayerModel(*m_players, download, {panelVisible, autoPlay}, view ? view : this);
    if (m_tabs)
        player->setTabs(new PanelTabsModel(*m_tabs, download, *player, player));
    return player;
}

} // namespace korvel
