import QtQuick
import QtQuick.Controls
import Korvel.DownloadDetail
import Korvel.Ui

// The right panel's view of an execution without a download row yet: the
// header and the card of its pending, cancelled or failed state. Nothing
// shows once it has asked the panel to move on.
Item {
    id: view
    required property ExecutionDetailModel model
    // Closes the panel.
    signal closeRequested()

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
        visible: view.model.body !== ExecutionDetailModel.None
        title: view.model.headerTitle
        onCloseRequested: view.closeRequested()
    }

    Flickable {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        visible: header.visible
        contentHeight: card.implicitHeight + 32
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        DetailStatusCard {
            id: card
            objectName: "right_panel_execution_card"
            x: 16
            y: 8
            width: parent.width - 32
            enabled: !view.model.busy
            model: view.model
        }
    }
}
