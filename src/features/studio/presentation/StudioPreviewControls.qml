import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Play, the seek bar and the time of one preview's player.
Row {
    id: controls
    required property StudioPreviewPlayer preview
    property real playIconSize: 30
    spacing: 4

    AppIconButton {
        id: play
        objectName: "studio-preview-play"
        anchors.verticalCenter: parent.verticalCenter
        iconName: controls.preview.playing ? "pause_circle" : "play_circle"
        iconSize: controls.playIconSize
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: L10n.tr.text(controls.preview.playing ? "player.pause" : "player.play")
        onClicked: controls.preview.togglePlay()
    }
    AppSlider {
        id: seek
        objectName: "studio-preview-seek"
        anchors.verticalCenter: parent.verticalCenter
        width: controls.width - play.width - time.width - 2 * controls.spacing
        from: 0
        to: 1
        trackHeight: 3
        overlayRadius: 12
        activeColor: Theme.roles.accent
        enabled: controls.preview.duration >= 1
        value: pressed ? value : controls.preview.seekValue
        onMoved: controls.preview.dragTo(value)
        onPressedChanged: if (!pressed) controls.preview.releaseAt(value)
    }
    AppText {
        id: time
        objectName: "studio-preview-time"
        anchors.verticalCenter: parent.verticalCenter
        text: controls.preview.timeText
        color: Theme.roles.textMuted
    }
}
