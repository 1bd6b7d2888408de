import QtQuick
import Korvel.CommandBar
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One row of the destination tree: the Library Root or a collection,
// indented by its depth, with its toggle and a check on the current one.
Rectangle {
    id: row
    required property libraryDestinationEntry entry
    readonly property bool isRoot: entry.kind === "root"
    signal chosen()
    signal toggled()

    objectName: isRoot ? "library-destination-root" : "library-destination-folder-" + entry.id
    height: 36
    color: entry.selected ? Theme.roles.selectedBackground
                          : mouse.containsMouse ? Theme.withAlpha(Theme.roles.accent, 0.05) : "transparent"
    Accessible.role: Accessible.RadioButton
    Accessible.name: entry.label
    Accessible.checked: entry.selected
    Accessible.onPressAction: row.chosen()

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.chosen()
    }

    // Anchors, not x, so that a right-to-left layout indents from the right.
    Row {
        anchors.left: parent.left
        anchors.leftMargin: row.isRoot ? 8 : row.entry.depth * 20 + 28
        anchors.right: parent.right
        anchors.rightMargin: 8
        height: parent.height
        spacing: 4
        Item {
            width: 32
            height: parent.height
            AppIconButton {
                id: toggle
                objectName: row.isRoot ? "library-destination-toggle-root" : "library-destination-toggle-" + row.entry.id
                visible: row.entry.hasChildren
                anchors.centerIn: parent
                width: 28
                height: 28
                iconSize: 18
                iconName: row.entry.expanded ? "expand_more" : "chevron_right"
                Accessible.name: label.text
                onClicked: row.toggled()
                AppToolTip {
                    id: label
                    visible: toggle.hovered
                    text: row.entry.expanded ? L10n.tr.text("common.collapse") : L10n.tr.text("common.expand")
                }
            }
        }
        CommandBarIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: row.entry.expanded && row.entry.hasChildren ? "folder_open" : "folder"
            size: 18
            color: row.entry.selected ? Theme.roles.selectedForeground : Theme.roles.textSecondary
        }
        Text {
            id: name
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 32 - 18 - 8 - (mark.visible ? mark.width + 4 : 0)
            text: row.entry.label
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: row.isRoot || row.entry.selected ? Font.DemiBold : Font.Normal
            AppToolTip {
                visible: mouse.containsMouse && !toggle.hovered
                text: row.entry.tooltip
            }
        }
        CommandBarIcon {
            id: mark
            visible: row.entry.selected
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 18
            color: Theme.roles.accent
        }
    }
}
