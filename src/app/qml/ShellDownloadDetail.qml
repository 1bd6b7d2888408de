import QtQuick
import Korvel.DownloadDetail
import Korvel.Shell

// The right panel's view of one download with its embedded player, read
// from its file the first time a download's detail opens.
DownloadDetailView {
    id: detailView
    required property DownloadDetailHost detailHost
    required property AppScaffoldState shellState
    model: detailHost.open(shellState.rightPanel.downloadId, detailView) // qmllint disable type
    onCloseRequested: shellState.rightPanel.showQuickStart()
    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    playerBody: Component {
        PanelPlayerView {
            id: panelPlayer
            // The linter has no type for a 64-bit id (qint64).
            model: detailView.detailHost.openPlayer(detailView.shellState.rightPanel.downloadId, detailView.visible, // qmllint disable type
                                                    detailView.shellState.rightPanel.autoPlay, panelPlayer)
            Binding {
                target: panelPlayer.model
                property: "panelVisible"
                value: detailView.visible
            }
            Connections {
                target: detailView.shellState.rightPanel
                function onStateChanged() {
                    if (detailView.shellState.rightPanel.autoPlay && detailView.shellState.rightPanel.autoplaySerial !== panelPlayer.serial)
                        panelPlayer.model.requestAutoPlay()
                    panelPlayer.serial = detailView.shellState.rightPanel.autoplaySerial
                }
            }
            // A new autoplay serial asks the shown download to play again.
            property int serial: 0
            Component.onCompleted: serial = detailView.shellState.rightPanel.autoplaySerial
        }
    }
    // qmllint enable unqualified
}
