import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The floating video over the shell's content: a 16:9 card with a top bar
// (grip, title, expand, picture-in-picture, close) and play and pause in
// the middle while the pointer is over it. Dragged anywhere and resized by
// the grip at its bottom-right corner, it stays anchored at that corner;
// place and width are kept for the next run.
Rectangle {
    id: mini
    objectName: "mini_video_player"
    required property FloatingVideoHost host
    // The window's logical size.
    required property real areaWidth
    required property real areaHeight

    // The least distance from the window's edges.
    readonly property real edge: 20
    // The distance of the card's bottom-right corner from the window's.
    property point offset: Qt.point(edge, edge)
    // The width the person gave it; the width shown also fits the window.
    property real storedWidth: 400
    property bool dragging: false
    property bool resizing: false
    readonly property bool hovered: hover.hovered
    readonly property bool showsBar: hovered || dragging

    width: host.miniVideoWidth(storedWidth, areaWidth)
    height: width * 9 / 16
    x: areaWidth - width - clamped(offset.x, areaWidth - width - edge)
    y: areaHeight - height - clamped(offset.y, areaHeight - height - edge)
    Behavior on width { enabled: !mini.resizing; NumberAnimation { duration: 200 } }
    radius: Theme.radius.card
    color: "black"
    clip: true
    border.width: hovered ? 1.5 : 1
    border.color: hovered ? Theme.palette.brand : Qt.rgba(1, 1, 1, 0.12)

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

    // Play and pause, only while the pointer is over the card.
    Rectangle {
        objectName: "mini_video_play_pause"
        anchors.centerIn: parent
        width: 48
        height: 48
        radius: 24
        color: Qt.rgba(0, 0, 0, 0.55)
        opacity: mini.hovered ? 1 : 0
        visible: opacity > 0
        enabled: mini.hovered
        Behavior on opacity { NumberAnimation { duration: 120 } }
        Accessible.role: Accessible.Button
        Accessible.name: L10n.tr.text(mini.host.player && mini.host.player.playing ? "player.pause" : "player.play")
        signal clicked
        onClicked: if (mini.host.player) mini.host.player.togglePause()
        AppIcon {
            anchors.centerIn: parent
            name: mini.host.player && mini.host.player.playing ? "pause" : "play_arrow"
            size: 26
            color: "white"
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: parent.clicked()
        }
    }

    // The top bar: a grip, the title and the three buttons.
    Rectangle {
        objectName: "mini_video_top_bar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 36
        // Under the pointer it takes clicks at once, as it fades in.
        opacity: mini.showsBar ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.75) }
            GradientStop { position: 1; color: "transparent" }
        }
        AppIcon {
            id: dragGrip
            anchors.left: parent.left
            anchors.leftMargin: 6
            anchors.verticalCenter: parent.verticalCenter
            name: "drag"
            size: 16
            color: Qt.rgba(1, 1, 1, 0.7)
        }
        Text {
            anchors.left: dragGrip.right
            anchors.leftMargin: 4
            anchors.right: buttons.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: mini.host.fileName
            elide: Text.ElideRight
            maximumLineCount: 1
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 13
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 3
            anchors.verticalCenter: parent.verticalCenter
            Repeater {
                model: ListModel {
                    ListElement { buttonName: "mini_video_expand"; glyph: "open_in_full"; tipKey: "player.expand" }
                    ListElement { buttonName: "mini_video_pip"; glyph: "open_in_new"; tipKey: "player.pictureInPicture" }
                    ListElement { buttonName: "mini_video_close"; glyph: "close"; tipKey: "player.close" }
                }
                AppIconButton {
                    id: barButton
                    required property string buttonName
                    required property string glyph
                    required property string tipKey
                    required property int index
                    objectName: buttonName
                    width: 30
                    height: 30
                    iconName: glyph
                    iconSize: 17
                    Accessible.name: L10n.tr.text(tipKey)
                    contentItem: AppIcon {
                        name: barButton.iconName
                        size: barButton.iconSize
                        color: "white"
                    }
                    background: Rectangle {
                        radius: 4
                        color: Qt.rgba(1, 1, 1, barButton.hovered ? 0.18 : 0)
                    }
                    onClicked: {
                        if (barButton.index === 0)
                            mini.host.expandVideo() // qmllint disable unqualified
                        else if (barButton.index === 1)
                            mini.host.enterPictureInPicture()
                        else
                            mini.host.close()
                    }
                    AppToolTip {
                        visible: barButton.hovered
                        text: L10n.tr.text(barButton.tipKey)
                    }
                }
            }
        }
    }

    // The position, for the eye only.
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 4
        color: Qt.rgba(1, 1, 1, 0.15)
        Rectangle {
            objectName: "mini_video_progress"
            readonly property real total: mini.host.player ? mini.host.player.duration : 0
            readonly property real done: mini.host.player ? mini.host.player.position : 0
            width: parent.width * (total < 1 ? 0 : Math.max(0, Math.min(1, done / total)))
            height: parent.height
            color: Theme.palette.brand
        }
    }

    // The grip: the card grows as it is pulled to the right, towards the
    // top left, its bottom-right corner in place.
    MouseArea {
        objectName: "mini_video_resize"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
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
            mini.storedWidth = mini.host.miniVideoResizedWidth(widthAtPress, now - pressedX)
        }
        onReleased: {
            mini.resizing = false
            mini.host.saveMiniVideoWidth(mini.storedWidth)
        }
        onCanceled: mini.resizing = false

        Canvas {
            anchors.fill: parent
            opacity: mini.hovered || mini.resizing ? 0.7 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            onPaint: {
                const context = getContext("2d")
                context.reset()
                context.strokeStyle = Theme.palette.darkMetaText
                context.lineWidth = 1.5
                context.lineCap = "round"
                for (let i = 1; i <= 3; ++i) {
                    context.beginPath()
                    context.moveTo(width - 4 * i, height)
                    context.lineTo(width, height - 4 * i)
                    context.stroke()
                }
            }
        }
    }
}
