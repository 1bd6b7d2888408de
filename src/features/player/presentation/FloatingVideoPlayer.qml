import QtQuick
import Korvel.Theme
import Korvel.L10n
import Korvel.Player

// The floating video over the shell's content: the picture, play and pause,
// the picture-in-picture button and close. Dragged anywhere by its picture
// and resized by the grip at its top-left corner, it stays anchored at its
// bottom-right corner; place and width are kept for the next run.
Rectangle {
    id: mini
    objectName: "mini_video_player"
    required property FloatingVideoHost host
    // The window's logical size.
    required property real areaWidth
    required property real areaHeight

    // The least distance from the window's edges.
    readonly property real edge: 16
    // The distance of the card's bottom-right corner from the window's.
    property point offset: Qt.point(edge, edge)
    // The width the person gave it; the width shown also fits the window.
    property real storedWidth: 352
    property bool dragging: false
    property bool resizing: false

    width: host.miniVideoWidth(storedWidth, areaWidth)
    height: width * 9 / 16 + 40
    x: areaWidth - width - clamped(offset.x, areaWidth - width - edge)
    y: areaHeight - height - clamped(offset.y, areaHeight - height - edge)
    Behavior on width { enabled: !mini.resizing; NumberAnimation { duration: 200 } }
    radius: Theme.radius.card
    color: "black"
    clip: true
    border.width: hover.hovered ? 1.5 : 1
    border.color: hover.hovered ? Theme.palette.brand : Qt.rgba(1, 1, 1, 0.12)

    function clamped(value, upper) {
        return Math.max(edge, Math.min(value, Math.max(edge, upper)))
    }

    Component.onCompleted: {
        const place = host.savedMiniPlayerOffset(areaWidth, areaHeight)
        if (place !== undefined)
            offset = place
        const kept = host.savedMiniVideoWidth()
        if (kept !== undefined)
            storedWidth = kept
    }

    HoverHandler { id: hover }

    MpvVideoItem {
        id: video
        objectName: "mini_video_surface"
        // This surface sets the size the player renders at.
        sizesOutput: mini.host.shown
        anchors.fill: parent
        anchors.bottomMargin: 40
        player: mini.host.player
    }

    // A drag on the card moves it; its place is kept once it is dropped.
    MouseArea {
        objectName: "mini_video_drag"
        anchors.fill: parent
        property point pressedAt
        property point offsetAtPress
        onPressed: mouse => {
            pressedAt = mapToItem(null, mouse.x, mouse.y)
            offsetAtPress = mini.offset
            mini.dragging = true
        }
        onPositionChanged: mouse => {
            if (mini.resizing)
                return
            const now = mapToItem(null, mouse.x, mouse.y)
            mini.offset = Qt.point(mini.clamped(offsetAtPress.x - (now.x - pressedAt.x), mini.areaWidth - mini.width - mini.edge),
                                   mini.clamped(offsetAtPress.y - (now.y - pressedAt.y), mini.areaHeight - mini.height - mini.edge))
        }
        onReleased: {
            mini.dragging = false
            mini.host.saveMiniPlayerOffset(mini.offset)
        }
        onCanceled: mini.dragging = false
    }

    // The grip: the card grows as it is pulled up and to the left.
    MouseArea {
        objectName: "mini_video_resize"
        anchors.left: parent.left
        anchors.top: parent.top
        width: 20
        height: 20
        cursorShape: Qt.SizeFDiagCursor
        property real pressedX
        property real widthAtPress
        onPressed: mouse => {
            pressedX = mapToItem(null, mouse.x, mouse.y).x
            widthAtPress = mini.width
            mini.resizing = true
        }
        onPositionChanged: mouse => {
            const now = mapToItem(null, mouse.x, mouse.y).x
            mini.storedWidth = mini.host.miniVideoResizedWidth(widthAtPress, pressedX - now)
        }
        onReleased: {
            mini.resizing = false
            mini.host.saveMiniVideoWidth(mini.storedWidth)
        }
        onCanceled: mini.resizing = false

        Canvas {
            anchors.fill: parent
            opacity: hover.hovered || mini.resizing ? 0.7 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            onPaint: {
                const context = getContext("2d")
                context.reset()
                context.strokeStyle = "white"
                context.lineWidth = 1.5
                context.lineCap = "round"
                for (let i = 1; i <= 3; ++i) {
                    context.beginPath()
                    context.moveTo(4 * i, 0)
                    context.lineTo(0, 4 * i)
                    context.stroke()
                }
            }
        }
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: 4
        spacing: 4
        PlayerControlButton {
            objectName: "mini_video_play_pause"
            iconName: mini.host.player && mini.host.player.playing ? "pause" : "play"
            text: L10n.tr.text(mini.host.player && mini.host.player.playing ? "player.pause" : "player.play")
            onClicked: if (mini.host.player) mini.host.player.togglePause()
        }
        PlayerControlButton {
            objectName: "mini_video_pip"
            iconName: "open_in_new"
            text: L10n.tr.text("player.pictureInPicture")
            onClicked: mini.host.enterPictureInPicture()
        }
        PlayerControlButton {
            objectName: "mini_video_close"
            iconName: "close"
            text: L10n.tr.text("player.close")
            onClicked: mini.host.close()
        }
    }

    Text {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        anchors.rightMargin: 120
        height: 24
        verticalAlignment: Text.AlignVCenter
        text: mini.host.fileName
        elide: Text.ElideMiddle
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
}
