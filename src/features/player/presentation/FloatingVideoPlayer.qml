import QtQuick
import Korvel.Theme
import Korvel.L10n
import Korvel.Player

// The floating video over the shell's content: the picture, play and pause,
// the picture-in-picture button and close.
Rectangle {
    id: mini
    objectName: "mini_video_player"
    required property FloatingVideoHost host

    implicitWidth: 352
    implicitHeight: 198 + 40
    radius: Theme.radius.card
    color: "black"
    clip: true

    MpvVideoItem {
        id: video
        objectName: "mini_video_surface"
        // This surface sets the size the player renders at.
        sizesOutput: mini.host.shown
        anchors.fill: parent
        anchors.bottomMargin: 40
        player: mini.host.player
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
