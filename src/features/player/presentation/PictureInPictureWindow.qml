import QtQuick
import QtQuick.Window
import Korvel.Theme
import Korvel.Player

// The picture-in-picture window: the video alone, with its controls shown
// while the pointer is over it.
Window {
    id: pip
    required property PipChildWindow controller
    // The label table and the player, read untyped: their types live outside
    // the QML modules.
    readonly property var labels: controller.labels
    readonly property var player: controller.player

    width: 400
    height: 225
    minimumWidth: 320
    minimumHeight: 180
    maximumWidth: 720
    maximumHeight: 405
    color: "black"
    title: controller.fileName

    // The window's close request ends the session as a close.
    onClosing: function (close) {
        close.accepted = false
        pip.controller.close()
    }

    MpvVideoItem {
        objectName: "pip_video_surface"
        // This surface sets the size the player renders at.
        sizesOutput: true
        anchors.fill: parent
        player: pip.controller.player
    }

    Text {
        anchors.centerIn: parent
        width: parent.width - 32
        visible: pip.controller.errorText.length > 0
        text: pip.labels["openFailed"] ?? ""
        color: "white"
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    // The window has no frame: a drag anywhere on the picture moves it.
    DragHandler {
        target: null
        onActiveChanged: if (active) pip.startSystemMove()
    }

    MouseArea {
        id: hover
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.NoButton
    }

    Row {
        objectName: "pip_controls"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        spacing: 6
        enabled: pip.controller.hostReady
        opacity: hover.containsMouse ? 1 : 0
        PlayerControlButton {
            objectName: "pip_back_to_app"
            iconName: "arrow_back"
            text: pip.labels["backToApp"] ?? ""
            onClicked: pip.controller.backToApp()
        }
        PlayerControlButton {
            objectName: "pip_open_player"
            iconName: "open_in_new"
            text: pip.labels["openPlayer"] ?? ""
            onClicked: pip.controller.openPlayer()
        }
        PlayerControlButton {
            objectName: "pip_close"
            iconName: "close"
            text: pip.labels["close"] ?? ""
            onClicked: pip.controller.close()
        }
    }

    PlayerControlButton {
        objectName: "pip_play_pause"
        anchors.centerIn: parent
        enabled: pip.controller.hostReady
        opacity: hover.containsMouse ? 1 : 0
        iconName: pip.player.playing ? "pause" : "play"
        text: pip.player.playing ? "Pause" : "Play"
        onClicked: pip.player.togglePause()
    }
}
