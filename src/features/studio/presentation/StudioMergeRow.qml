import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// One file of the merge list: its place, kind and name, and its moves.
Rectangle {
    id: row
    required property studioMergeRow entry
    property bool busy: false
    signal removed()
    signal movedUp()
    signal movedDown()
    width: parent ? parent.width : 0
    height: 48
    radius: 10
    color: Theme.withAlpha(Theme.dark ? "white" : "black", 0.03)
    border.width: 1
    border.color: Theme.tone.border

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        width: parent.width - 20
        spacing: 10
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            radius: 6
            color: Theme.withAlpha(Theme.roles.accent, 0.12)
            AppText {
                anchors.centerIn: parent
                text: row.entry.number
                weight: Font.Bold
                textStyle: Theme.type.bodySmall
                color: Theme.roles.accent
            }
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: row.entry.icon
            size: 18
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 24 - 18 - ext.implicitWidth - 3 * 36 - 6 * 10
            text: row.entry.name
            elide: Text.ElideRight
            color: Theme.roles.text
        }
        AppText {
            id: ext
            anchors.verticalCenter: parent.verticalCenter
            text: row.entry.ext
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
        AppIconButton {
            objectName: "studio-merge-up"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_upward"
            enabled: !row.entry.first && !row.busy
            opacity: enabled ? 1 : 0.35
            text: L10n.tr.text("studio.merge.moveUp")
            onClicked: row.movedUp()
        }
        AppIconButton {
            objectName: "studio-merge-down"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_downward"
            enabled: !row.entry.last && !row.busy
            opacity: enabled ? 1 : 0.35
            text: L10n.tr.text("studio.merge.moveDown")
            onClicked: row.movedDown()
        }
        AppIconButton {
            objectName: "studio-merge-remove"
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            enabled: !row.busy
            opacity: enabled ? 1 : 0.35
            text: L10n.tr.text("studio.merge.remove")
            onClicked: row.removed()
        }
    }
}
