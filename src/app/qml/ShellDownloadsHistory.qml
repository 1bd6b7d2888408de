import QtQuick
import Korvel.Home
import Korvel.Ui

// The downloads history destination, read from its file on its first visit.
DownloadsHistoryScreen {
    id: history
    required property HomeScreenState homeState
    manager: homeState.manager
    exporter: homeState.historyExporter
    onActionRequested: function (action) { history.homeState.managerActions.run(action, history) }
    onNotice: function (kind, text) {
        switch (kind) {
        case "success": AppSnackBar.success(text); break
        case "error": AppSnackBar.error(text); break
        default: AppSnackBar.info(text)
        }
    }
}
