import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The audio mini player over the shell's content: the artwork and title, a
// timeline, 10-second skips and play/pause; dragged anywhere by its card.
// Its place is kept as the distance of its bottom-right corner from the
// window's, so it stays put while the window changes size.
Item {
    id: card
    objectName: "mini_audio_player"
    required property FloatingVideoHost host
    // The window's logical size.
    required property real areaWidth
    required property real areaHeight

    property point offset: Qt.point(20, 20)
    property bool dragging: false
    readonly property MpvPlayer player: host.audioPlayer
    readonly property real totalMs: player ? Math.max(0, player.duration) : 0
    readonly property real elapsedMs: player ? Math.max(0, player.position) : 0
    readonly property bool playing: host.audioPlayer !== null && host.audioPlayer.playing // qmllint disable

    width: Math.max(280, Math.min(400, areaWidth - 40))
    height: width >= 360 ? 240 : 220
    x: areaWidth - width - clamped(offset.x, areaWidth - width - 20)
    y: areaHeight - height - clamped(offset.y, areaHeight - height - 20)
    Behavior on width { NumberAnimation { duration: 200 } }
    Behavior on height { NumberAnimation { duration: 200 } }

    function clamped(value, upper) {
        return Math.max(20, Math.min(value, Math.max(20, upper)))
    }
    function timeText(ms) {
        return durations.text(ms)
    }
    DurationTexts {
        id: durations
    }

    // It comes back where it was last dropped, kept inside the window.
    Component.onCompleted: {
        const saved = host.savedMiniPlayerOffset(areaWidth, areaHeight)
        if (saved !== undefined)
            offset = saved
    }

    // Grows into place from its bottom-right corner once, when it first shows.
    transformOrigin: Item.BottomRight
    ParallelAnimation {
        running: true
        NumberAnimation { target: card; property: "scale"; from: 0.85; to: 1; duration: 250 }
        NumberAnimation { target: card; property: "opacity"; from: 0; to: 1; duration: 250 }
        NumberAnimation { target: lift; property: "y"; from: card.height * 0.15; to: 0; duration: 250 }
    }
    transform: Translate { id: lift }

    Rectangle {
        id: frame
        anchors.fill: parent
        radius: Theme.radius.card
        clip: true
        color: "black"
        border.width: hover.hovered ? 1.5 : 1
        border.color: hover.hovered ? Theme.palette.brand : Qt.rgba(1, 1, 1, 0.12)

        Component {
            id: musicBackground
            Rectangle {
                objectName: "mini_audio_default_background"
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: Theme.roles.surface2 }
                    GradientStop { position: 1; color: Theme.roles.surface3 }
                }
                AppIcon {
                    anchors.centerIn: parent
                    name: "music_note"
                    size: 80
                    color: Theme.palette.brand
                    opacity: 0.5
                }
            }
        }
        Loader {
            anchors.fill: parent
            active: card.host.audioThumbnail.length === 0
            sourceComponent: musicBackground
        }
        AppCachedImage {
            objectName: "mini_audio_artwork"
            anchors.fill: parent
            visible: card.host.audioThumbnail.length > 0
            url: card.host.audioThumbnail
            fallbackUrl: card.host.audioFallbackThumbnail
            borderRadius: 0
            errorView: musicBackground
        }
        Rectangle {
            anchors.fill: parent
            color: "black"
            opacity: 0.32
        }

        // The card moves with a drag anywhere outside its controls.
        MouseArea {
            anchors.fill: parent
            property point pressedAt
            property point offsetAtPress
            onPressed: mouse => {
                pressedAt = mapToItem(null, mouse.x, mouse.y)
                offsetAtPress = card.offset
                card.dragging = true
            }
            onPositionChanged: mouse => {
                const now = mapToItem(null, mouse.x, mouse.y)
                card.offset = Qt.point(card.clamped(offsetAtPress.x - (now.x - pressedAt.x), card.areaWidth - card.width - 20),
                                       card.clamped(offsetAtPress.y - (now.y - pressedAt.y), card.areaHeight - card.height - 20))
            }
            onReleased: {
                card.dragging = false
                card.host.saveMiniPlayerOffset(card.offset)
            }
            onCanceled: card.dragging = false
        }

        Rectangle {
            id: topBar
            anchors.left: parent.left
            anchors.right: parent.right
            height: 40
            opacity: hover.hovered || card.dragging ? 1 : 0.92
            Behavior on opacity { NumberAnimation { duration: 200 } }
            gradient: Gradient {
                GradientStop { position: 0; color: Qt.rgba(0, 0, 0, 0.6) }
                GradientStop { position: 1; color: "transparent" }
            }
            AppIcon {
                id: grip
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                name: "drag"
                size: 17
                color: "white"
            }
            Text {
                anchors.left: grip.right
                anchors.leftMargin: 6
                anchors.right: expandButton.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: card.host.audioFileName
                elide: Text.ElideRight
                maximumLineCount: 1
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
            PlayerControlButton {
                id: expandButton
                objectName: "mini_audio_expand"
                anchors.right: closeButton.left
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 30
                implicitHeight: 30
                iconSize: 17
                iconName: "open_in_full"
                text: L10n.tr.text("player.expand")
                onClicked: card.host.expandAudio()
            }
            PlayerControlButton {
                id: closeButton
                objectName: "mini_audio_close"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: 30
                implicitHeight: 30
                iconSize: 17
                iconName: "close"
                text: L10n.tr.text("player.close")
                onClicked: card.host.closeAudio()
            }
        }

        // The controls take every press, so a drag here never moves the card.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 104
            gradient: Gradient {
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.85) }
            }
            MouseArea {
                anchors.fill: parent
                preventStealing: true
            }
            Slider {
                id: timeline
                objectName: "mini_audio_timeline"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                y: 4
                height: 20
                from: 0
                to: 1
                enabled: card.totalMs > 0
                value: card.totalMs >= 1 ? Math.max(0, Math.min(1, Math.floor(card.elapsedMs) / Math.floor(card.totalMs))) : 0
                // Keyframes while dragging, the exact frame where it is let go.
                onMoved: pressed ? card.host.scrubAudio(Math.round(value * Math.floor(card.totalMs)))
                                 : card.host.seekAudio(Math.round(value * Math.floor(card.totalMs)))
                onPressedChanged: if (!pressed) card.host.seekAudio(Math.round(value * Math.floor(card.totalMs)))
            }
            Text {
                objectName: "mini_audio_elapsed"
                anchors.left: timeline.left
                anchors.top: timeline.bottom
                text: card.timeText(card.elapsedMs)
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            Text {
                objectName: "mini_audio_total"
                anchors.right: timeline.right
                anchors.top: timeline.bottom
                text: card.timeText(card.totalMs)
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 10
                spacing: 12
                PlayerControlButton {
                    objectName: "mini_audio_rewind"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "replay"
                    text: L10n.tr.text("player.rewind10s")
                    onClicked: card.host.skipAudio(-10000)
                }
                PlayerControlButton {
                    objectName: "mini_audio_play_pause"
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: 40
                    implicitHeight: 40
                    iconSize: 22
                    iconName: card.playing ? "pause" : "play"
                    text: L10n.tr.text(card.playing ? "player.pause" : "player.play")
                    onClicked: if (card.player) card.player.togglePause()
                }
                PlayerControlButton {
                    objectName: "mini_audio_forward"
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "arrow_forward"
                    text: L10n.tr.text("player.forward10s")
                    onClicked: card.host.skipAudio(10000)
                }
            }
        }
    }

    HoverHandler {
        id: hover
    }
}
