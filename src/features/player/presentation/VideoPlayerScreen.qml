import QtQuick
import Korvel.Theme
import Korvel.L10n
import Korvel.Player

// The full-window video player, which takes a player over from the floating
// video or the picture-in-picture window.
Rectangle {
    id: screen
    objectName: "video_player_screen"
    required property FloatingVideoHost host

    color: "black"
    // Opens growing from the bottom-right corner, as the floating video does.
    // The fade runs on a layer, so the picture inside never sees its opacity
    // change: the software scene graph can lose a video node whose inherited
    // opacity changes under it, and the picture then stays black.
    transformOrigin: Item.BottomRight
    layer.enabled: entrance.running
    ParallelAnimation {
        id: entrance
        running: true
        NumberAnimation { target: screen; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
        NumberAnimation { target: screen; property: "scale"; from: 0.85; to: 1; duration: 300; easing.type: Easing.OutCubic }
    }

    // Clicks and keys stop here, not on the content below.
    MouseArea {
        anchors.fill: parent
        onDoubleClicked: if (screen.host.fullPlayer) screen.host.fullPlayer.togglePause()
    }

    MpvVideoItem {
        objectName: "full_video_surface"
        // This surface sets the size the player renders at.
        sizesOutput: true
        anchors.fill: parent
        anchors.bottomMargin: 56
        player: screen.host.fullPlayer
    }

    Row {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 8
        PlayerControlButton {
            objectName: "full_video_close"
            iconName: "arrow_back"
            text: L10n.tr.text("player.close")
            onClicked: screen.host.closeFullPlayer()
        }
        PlayerControlButton {
            objectName: "full_video_play_pause"
            iconName: screen.host.fullPlayer && screen.host.fullPlayer.playing ? "pause" : "play"
            text: L10n.tr.text(screen.host.fullPlayer && screen.host.fullPlayer.playing ? "player.pause" : "player.play")
            onClicked: if (screen.host.fullPlayer) screen.host.fullPlayer.togglePause()
        }
        Text {
            height: 32
            verticalAlignment: Text.AlignVCenter
            text: screen.host.fullPlayerFileName
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
    }
}
