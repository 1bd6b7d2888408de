import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player
import Korvel.Studio

// A compact player of the input: the picture or an audio strip, play, the
// seek bar and the time, and optionally buttons that hand the playhead to
// the tool. Made for one path: the panel makes a new one for a new input.
Column {
    id: root
    objectName: "studio-media-preview"
    required property StudioPreviewSource source
    required property string path
    property bool isVideo: true
    property bool offersStart: false
    property bool offersEnd: false
    property int seekToken: 0
    property real seekMs: 0
    readonly property StudioPreviewPlayer preview: previewPlayer
    signal positionReported(real ms)
    signal setStart(real ms)
    signal setEnd(real ms)
    spacing: 8

    StudioPreviewPlayer {
        id: previewPlayer
        source: root.source
        path: root.path
        seekToken: root.seekToken
        seekMs: root.seekMs
        onPositionReported: (ms) => root.positionReported(ms)
    }
    // A preview the person cannot see does not play on.
    onVisibleChanged: if (!visible) previewPlayer.pause()

    Rectangle {
        objectName: "studio-preview-stage"
        width: parent.width
        height: root.isVideo ? 190 : 62
        radius: 12
        color: "black"
        clip: true
        AppBusyIndicator {
            objectName: "studio-preview-waiting"
            anchors.centerIn: parent
            visible: !previewPlayer.ready
            width: 22
            height: 22
            strokeWidth: 2
            color: Theme.roles.textMuted
        }
        MpvVideoItem {
            objectName: "studio-preview-video"
            anchors.fill: parent
            visible: previewPlayer.ready && root.isVideo
            player: root.isVideo ? root.preview.player : null
        }
        Row {
            anchors.centerIn: parent
            visible: previewPlayer.ready && !root.isVideo
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "audiotrack"
                size: 22
                color: Theme.roles.textMuted
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.text("studio.preview.audio")
                font.pixelSize: 14
                color: Theme.roles.textMuted
            }
        }
    }
    StudioPreviewControls {
        width: parent.width
        preview: previewPlayer
    }
    Item {
        visible: root.offersStart || root.offersEnd
        width: parent.width
        height: Math.max(startButton.height, endButton.height) + 4
        StudioPillButton {
            id: startButton
            objectName: "studio-preview-set-start"
            y: 4
            visible: root.offersStart
            iconName: "skip_previous"
            text: L10n.tr.text("studio.preview.setStart")
            onClicked: root.setStart(Math.round(previewPlayer.position))
        }
        StudioPillButton {
            id: endButton
            objectName: "studio-preview-set-end"
            y: 4
            anchors.right: parent.right
            visible: root.offersEnd
            iconName: "skip_next"
            iconTrailing: true
            text: L10n.tr.text("studio.preview.setEnd")
            onClicked: root.setEnd(Math.round(previewPlayer.position))
        }
    }
}
