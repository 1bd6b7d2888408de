import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// Trim mode's row under the seek bar: the start and end marks set at the
// position, their length, and preview, reset and export.
RowLayout {
    id: toolbar
    required property VideoPlayerScreenState model
    // The controls overlay, whose timeText(ms) writes the times; typed as
    // that, this file and its owner would import each other.
    required property var formatter
    spacing: 8

    // "--:--" while a mark is unset.
    function markText(ms) {
        return ms >= 0 ? toolbar.formatter.timeText(ms) : "--:--"
    }

    // A mark's button: its name over its time.
    component MarkButton: AppButton {
        id: mark
        required property string label
        required property string time
        variant: "outlined"
        borderColor: Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.4)
        // Framed in the accent colour, on a faint accent fill under the
        // button's own frame, hover shade and focus ring.
        Rectangle {
            parent: mark.background
            anchors.fill: parent
            z: -1
            radius: Math.min(mark.cornerRadius, height / 2)
            color: Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.12)
        }
        contentItem: Column {
            spacing: 0
            AppText {
                font.pixelSize: 10
                font.bold: true
                color: Theme.roles.accent
                text: mark.label
            }
            AppText {
                font.family: "monospace"
                color: "white"
                text: L10n.tr.ltrIsolate(mark.time)
            }
        }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }

    MarkButton {
        objectName: "video_player_trim_in"
        label: L10n.tr.text("player.trim.inPoint")
        time: toolbar.markText(toolbar.model.trimStart)
        onClicked: toolbar.model.setTrimStartHere()
    }
    AppIcon {
        name: "arrow_forward"
        size: 14
        color: "white"
        rotation: L10n.rightToLeft ? 180 : 0
    }
    MarkButton {
        objectName: "video_player_trim_out"
        label: L10n.tr.text("player.trim.outPoint")
        time: toolbar.markText(toolbar.model.trimEnd)
        onClicked: toolbar.model.setTrimEndHere()
    }
    Rectangle {
        objectName: "video_player_trim_length"
        visible: toolbar.model.trimLength >= 0
        radius: 10
        color: Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.16)
        implicitWidth: length.implicitWidth + 16
        implicitHeight: length.implicitHeight + 6
        AppText {
            id: length
            anchors.centerIn: parent
            font.family: "monospace"
            font.bold: true
            color: Theme.roles.accent
            text: L10n.tr.ltrIsolate(toolbar.formatter.timeText(Math.max(0, toolbar.model.trimLength)))
        }
    }
    Item { Layout.fillWidth: true }
    PlayerControlButton {
        objectName: "video_player_trim_preview"
        visible: toolbar.model.trimStart >= 0
        iconName: "play_circle"
        text: L10n.tr.text("player.trimPreview")
        onClicked: toolbar.model.previewTrim()
    }
    PlayerControlButton {
        objectName: "video_player_trim_reset"
        visible: toolbar.model.trimStart >= 0 || toolbar.model.trimEnd >= 0
        iconName: "restart_alt"
        text: L10n.tr.text("player.trimReset")
        onClicked: toolbar.model.resetTrim()
    }
    AppButton {
        objectName: "video_player_trim_export"
        visible: toolbar.model.canExportTrim
        iconName: "content_cut"
        text: L10n.tr.text("player.trimExport")
        onClicked: toolbar.model.openTrimExport()
    }
}
