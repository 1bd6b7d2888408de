import QtQuick
import Korvel.CommandBar
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One choice of how a picked source is organised: a library folder or a
// player playlist, ticked or not, with its name and a rename.
Item {
    id: root
    property string entryId
    property mixedBatchOrganization organization
    property real textScale: 1
    readonly property bool ticked: organization.ticked
    readonly property bool rowEnabled: organization.enabled
    signal toggled(bool value)
    signal renameRequested()

    objectName: "mixed-batch-organization-" + entryId + (organization.isFolder ? "-folder" : "-playlist")
    implicitHeight: 40

    AppCheckBox {
        id: box
        x: 64
        anchors.verticalCenter: parent.verticalCenter
        checked: root.ticked
        enabled: root.rowEnabled
        onToggled: root.toggled(checked)
    }
    Text {
        id: label
        x: box.x + Math.max(box.width, box.implicitWidth, 24) + 6
        anchors.verticalCenter: parent.verticalCenter
        text: root.organization.label + ":"
        color: root.rowEnabled ? Theme.roles.textSecondary : Theme.roles.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Math.round(13 * root.textScale)
    }
    Text {
        x: label.x + label.width + 6
        width: rename.x - x - 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.organization.name
        elide: Text.ElideRight
        maximumLineCount: 1
        color: root.ticked ? Theme.roles.text : Theme.roles.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Math.round(13 * root.textScale)
    }
    AppIconButton {
        id: rename
        objectName: root.objectName + "-rename"
        x: parent.width - width - 4
        anchors.verticalCenter: parent.verticalCenter
        enabled: root.ticked && root.rowEnabled
        iconName: "edit"
        iconSize: 16
        Accessible.name: L10n.tr.text("batchOps.rename")
        AppToolTip { visible: rename.hovered; text: rename.Accessible.name }
        onClicked: root.renameRequested()
    }
}
