import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.DownloadDetail
import Korvel.Incidents
import Korvel.L10n
import Korvel.Ui

// The right panel's view of one download: a header with the close button
// and the title, and under it the body of the row's state. A failed row
// shows its failure views under the card; a finished file on disk shows
// the player the host gives.
Item {
    id: view
    required property DownloadDetailModel model
    // Closes the panel.
    signal closeRequested()
    // The embedded player of a finished file; nothing without one.
    property Component playerBody: null
    // The player the body made, for the header's buttons; null without one.
    readonly property PanelPlayerModel player: playerLoader.item ? (playerLoader.item as PanelPlayerView).model : null

    readonly property bool failed: model.body === DownloadDetailModel.Failed

    Connections {
        target: view.model
        function onFailed(message: string) { AppSnackBar.error(message) }
    }

    DetailItemHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 8
        anchors.rightMargin: 16
        title: view.model.headerTitle
        onCloseRequested: view.closeRequested()
        AppIconButton {
            objectName: "right_panel_mini_player_button"
            visible: view.player !== null && view.player.isVideo
            iconName: "minimize"
            text: L10n.tr.text("player.openMiniPlayer")
            onClicked: view.player.moveToMiniPlayer()
        }
        AppIconButton {
            objectName: "right_panel_fullscreen_button"
            visible: view.player !== null && view.player.isVideo
            iconName: "open_in_full"
            text: L10n.tr.text("rightPanel.actionFullscreen")
            onClicked: view.player.expandFullscreen()
        }
    }

    Flickable {
        id: scroller
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        contentHeight: body.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        ColumnLayout {
            id: body
            x: 16
            y: 8
            width: parent.width - 32
            spacing: 16

            DetailStatusCard {
                objectName: view.model.body === DownloadDetailModel.Processing ? "right-panel-processing" : "right_panel_status_card"
                Layout.fillWidth: true
                visible: view.model.body !== DownloadDetailModel.Player
                model: view.model
            }
            Loader {
                id: playerLoader
                Layout.fillWidth: true
                visible: active
                active: view.model.body === DownloadDetailModel.Player && view.playerBody !== null
                sourceComponent: view.playerBody
            }
            Binding {
                target: playerLoader.item
                when: playerLoader.item !== null
                property: "availableHeight"
                value: scroller.height
            }
            // qmllint disable unqualified
            Loader {
                Layout.fillWidth: true
                visible: active
                active: view.failed && view.model.showsAdviceMarker
                sourceComponent: Component {
                    AdviceShownMarker {
                        advice: view.model.advice
                        downloadKey: view.model.advice.downloadKey
                        errorCode: view.model.advice.errorCode
                        adviceId: view.model.advice.adviceId
                    }
                }
            }
            Loader {
                Layout.fillWidth: true
                visible: active
                active: view.failed && view.model.showsSameErrorLine
                sourceComponent: Component {
                    SameErrorAdviceLine {
                        advice: view.model.advice
                    }
                }
            }
            Loader {
                Layout.fillWidth: true
                visible: active
                active: view.failed && view.model.supportSection !== null
                sourceComponent: Component {
                    SupportFailureSection {
                        model: view.model.supportSection
                    }
                }
            }
            // qmllint enable unqualified
        }
    }
}
