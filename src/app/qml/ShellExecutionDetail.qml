import QtQuick
import Korvel.DownloadDetail
import Korvel.Shell

// The right panel's view of one execution, read from its file the first
// time an execution's detail opens.
ExecutionDetailView {
    id: executionView
    required property DownloadDetailHost detailHost
    required property AppScaffoldState shellState
    model: detailHost.openExecution(executionView)
    onCloseRequested: shellState.rightPanel.showQuickStart()
}
