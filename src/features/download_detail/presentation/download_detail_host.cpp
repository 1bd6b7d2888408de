/*
 * Makes the models behind the right panel's views from four sets of shared parts, kept as long as
 * the host. Each open looks up the current row or execution, hands the new model its parts and
 * parents it to the view, so that the model goes when the view does. Without a view the host
 * itself becomes the parent, and the model then stays until the host is destroyed.
 */
#include "features/download_detail/presentation/download_detail_host.h"

#include "core/utils/required_port.h"
#include "features/downloads/presentation/downloads_notifier.h"
#include "features/playlists/domain/playlist_execution_session_list.h"

namespace korvel {

DownloadDetailHost::DownloadDetailHost(DownloadDetailModel::Deps deps, ExecutionDetailModel::Deps executions,
                                       PanelPlayerModel::Deps players, PanelTabsModel::Deps tabs, QObject* parent)
    : QObject(parent)
    , m_deps(DownloadDetailModel::required(std::move(deps)))
    , m_executions(std::move(executions))
    , m_players(PanelPlayerModel::required(std::move(players)))
    , m_tabs(PanelTabsModel::required(std::move(tabs))) {
    // Just these two are checked here, as `openExecution` reads them before any model exists. The
    // cookies are filled in at each open, and the model checks the full set then.
    requiredPort(m_executions.panel, "DownloadDetailHost", "executions' panel");
    requiredPort(m_executions.sessions, "DownloadDetailHost", "stored executions");
}

// An id the list does not hold gives an otherwise default entity with that id, so a view can open
// before its row arrives.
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

ExecutionDetailModel* DownloadDetailHost::openExecution(QObject* view) {
    const std::shared_ptr<const RightPanelState> shown = m_executions.panel->state();
    if (!shown->execution || !shown->executionActions)
        return nullptr;
    // The stored session when the list has it, else what the panel knows.
    PlaylistExecutionSession session;
    session.id = shown->execution->id;
    session.title = shown->execution->title;
    for (const PlaylistExecutionSession& stored : m_executions.sessions->sessions()) {
        if (stored.id == session.id)
            session = stored;
    }
    // A copy, so that the cookies of this open do not stay in the host's kept parts.
    ExecutionDetailModel::Deps deps = m_executions;
    // Read anew for each view: a sign-in drops the list and the provider makes another.
    deps.cookies = m_deps.failureViews->platformCookies();
    return new ExecutionDetailModel(std::move(deps), std::move(session), shown->executionActions, view ? view : this);
}

PanelPlayerModel* DownloadDetailHost::openPlayer(qint64 downloadId, bool panelVisible, bool autoPlay, QObject* view) {
    const DownloadEntity download = row(downloadId);
    auto* player = new PanelPlayerModel(m_players, download, {panelVisible, autoPlay}, view ? view : this);
    // The tabs refer to the player, so they are its children and go with it.
    player->setTabs(new PanelTabsModel(m_tabs, download, *player, player));
    return player;
}

} // namespace korvel
