import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Korvel.Theme
import Korvel.Player
import Korvel.Ui

// The picture-in-picture window: the video, a title row with the file name
// and the three ways back, and while the pointer is over it a play button,
// a progress bar that seeks and a resize grip. The controls fade 2 s after
// the pointer leaves.
Window {
    id: pip
    // The capture popup keeps off this window, which it finds by this name.
    objectName: "picture_in_picture_window"
    required property PipChildWindow controller
    // The player, read untyped: its type lives outside the QML modules.
    readonly property var player: controller.player
    property bool hovered: false
    readonly property real fill: player && player.duration >= 1
                                 ? Math.max(0, Math.min(1, player.position / player.duration)) : 0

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

    Timer {
        id: hideTimer
        interval: 2000
        onTriggered: pip.hovered = false
    }

    HoverHandler {
        onHoveredChanged: {
            if (hovered) {
                hideTimer.stop()
                pip.hovered = true
            } else {
                hideTimer.restart()
            }
        }
    }

    Item {
        id: view
        anchors.fill: parent
        // The window takes input once the host accepted it.
        enabled: pip.controller.hostReady

        MpvVideoItem {
            objectName: "pip_video_surface"
            // This surface sets the size the player renders at.
            sizesOutput: true
            anchors.fill: parent
            player: pip.controller.player
        }

        // The window has no frame: a drag anywhere on the picture moves it,
        // a double click goes back to the app.
        DragHandler {
            target: null
            onActiveChanged: if (active) pip.startSystemMove()
        }
        TapHandler {
            onDoubleTapped: pip.controller.backToApp()
        }
        HoverHandler {
            cursorShape: Qt.PointingHandCursor
        }

        Rectangle {
            objectName: "pip_title_row"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 44
            opacity: pip.hovered ? 1 : 0.72
            Behavior on opacity { NumberAnimation { duration: 200 } }
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.85) }
                GradientStop { position: 1; color: "transparent" }
            }

            Row {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 6
                spacing: 6
                layoutDirection: Qt.LeftToRight

                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "drag"
                    size: 14
                    color: "white"
                }
                Text {
                    objectName: "pip_file_name"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 14 - 3 * 30 - 4 * parent.spacing
                    text: pip.controller.fileName
                    color: "white"
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                }
                PipTitleButton {
                    objectName: "pip_back_to_app"
                    iconName: "open_in_new"
                    text: pip.controller.label("backToApp", "Back to App")
                    onClicked: pip.controller.backToApp()
                }
                PipTitleButton {
                    objectName: "pip_open_player"
                    iconName: "open_in_full"
                    text: pip.controller.label("openPlayer", "Open Player")
                    onClicked: pip.controller.openPlayer()
                }
                PipTitleButton {
                    objectName: "pip_close"
                    iconName: "close"
                    text: pip.controller.label("close", "Close")
                    onClicked: pip.controller.close()
                }
            }
        }

        PlayerControlButton {
            objectName: "pip_play_pause"
            anchors.centerIn: parent
            implicitWidth: 56
            implicitHeight: 56
            iconSize: 32
            enabled: pip.hovered
            opacity: pip.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            iconName: pip.player && pip.player.playing ? "pause" : "play_arrow"
            text: pip.player && pip.player.playing ? "Pause" : "Play"
            onClicked: pip.player.togglePause()
        }

        Item {
            objectName: "pip_progress"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 12
            anchors.rightMargin: 24
            anchors.bottomMargin: 6
            height: 32
            enabled: pip.hovered
            opacity: pip.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }

            MouseArea {
                id: bar
                objectName: "pip_progress_bar"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 12
                onPressed: mouse => pip.controller.seekToRatio(mouse.x, width)

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 4
                    radius: 2
                    color: Qt.rgba(1, 1, 1, 0.15)
                    Rectangle {
                        width: parent.width * pip.fill
                        height: parent.height
                        radius: 2
                        color: Theme.roles.accent
                    }
                }
            }
            Text {
                anchors.left: parent.left
                anchors.bottom: parent.bottom
                text: pip.controller.timeText(pip.player ? pip.player.position : 0)
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
            Text {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                text: pip.controller.timeText(pip.player ? pip.player.duration : 0)
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }

        Canvas {
            id: grip
            objectName: "pip_resize_grip"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 16
            height: 16
            visible: opacity > 0
            opacity: pip.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = Qt.rgba(1, 1, 1, 0.5)
                ctx.lineWidth = 1.5
                ctx.lineCap = "round"
                for (let i = 1; i <= 2; ++i) {
                    ctx.beginPath()
                    ctx.moveTo(width - 4 * i, height)
                    ctx.lineTo(width, height - 4 * i)
                    ctx.stroke()
                }
            }
            HoverHandler {
                cursorShape: Qt.SizeFDiagCursor
            }
            DragHandler {
                target: null
                onActiveChanged: {
                    if (active && pip.visibility !== Window.FullScreen)
                        pip.startSystemResize(Qt.BottomEdge | Qt.RightEdge)
                }
            }
        }
    }

    Text {
        anchors.centerIn: parent
        width: parent.width - 32
        visible: pip.controller.errorText.length > 0
        text: pip.controller.label("openFailed", "Unable to open video")
        color: "white"
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    BusyIndicator {
        anchors.centerIn: parent
        width: 28
        height: 28
        running: visible
        visible: !pip.controller.initialized && pip.controller.errorText.length === 0
    }
}
