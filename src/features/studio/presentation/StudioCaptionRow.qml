import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// One caption of the list: its number, text and window; the row selects it.
Rectangle {
    id: row
    required property studioCaptionRow entry
    signal tapped()
    signal removed()
    width: parent ? parent.width : 0
    height: 52
    radius: 10
    color: entry.selected ? Theme.withAlpha(Theme.roles.accent, 0.10) : Theme.withAlpha(Theme.dark ? "white" : "black", 0.03)
    border.width: 1
    border.color: entry.selected ? Theme.roles.accent : Theme.tone.border

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.tapped()
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        width: parent.width - 20
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            radius: 11
            color: row.entry.selected ? Theme.roles.accent : Theme.withAlpha(Theme.roles.accent, 0.12)
            AppText {
                anchors.centerIn: parent
                text: row.entry.number
                weight: Font.Bold
                textStyle: Theme.type.labelSmall
                color: row.entry.selected ? Theme.roles.onAccent : Theme.roles.accent
            }
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 22 - remove.width - 20
            AppText {
                width: parent.width
                text: row.entry.shown.length > 0 ? row.entry.shown : L10n.tr.text("studio.overlay.emptyCaption")
                elide: Text.ElideRight
                maximumLineCount: 1
                weight: Font.DemiBold
                color: row.entry.shown.length > 0 ? Theme.roles.text : Theme.roles.textMuted
            }
            AppText {
                width: parent.width
                text: row.entry.timing
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textMuted
            }
        }
        AppIconButton {
            id: remove
            objectName: "studio-caption-remove"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            text: L10n.tr.text("common.delete")
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.tr.text("common.delete")
            onClicked: row.removed()
        }
    }
}
