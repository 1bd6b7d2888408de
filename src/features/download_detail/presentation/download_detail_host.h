#pragma once

#include "features/download_detail/presentation/download_detail_model.h"
#include "features/download_detail/presentation/execution_detail_model.h"
#include "features/download_detail/presentation/panel_player_model.h"
#include "features/download_detail/presentation/panel_tabs_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvel {

// Opens the detail view's model of the download the right panel shows.
class DownloadDetailHost final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the application with the list's commands")
public:
    // The executions' parts take the kept sign-ins from the failure views at each open.
    DownloadDetailHost(DownloadDetailModel::Deps deps, ExecutionDetailModel::Deps executions,
                       PanelPlayerModel::Deps players, PanelTabsModel::Deps tabs, QObject* parent = nullptr);

    // A model that lives as long as the view it is opened for.
    Q_INVOKABLE korvel::DownloadDetailModel* open(qint64 downloadId, QObject* view);
    // The view of the execution the panel shows with its commands, living as
    // long as its view; null without one.
    Q_INVOKABLE korvel::ExecutionDetailModel* openExecution(QObject* view);
    // The embedded player of a finished download with its tabs, living as long as its view.
    Q_INVOKABLE korvel::PanelPlayerModel* openPlayer(qint64 downloadId, bool panelVisible, bool autoPlay, QObject* view);

private:
    DownloadEntity row(qint64 downloadId) const;

    DownloadDetailModel::Deps m_deps;
    ExecutionDetailModel::Deps m_executions;
    PanelPlayerModel::Deps m_players;
    PanelTabsModel::Deps m_tabs;
};

} // namespace korvel
