import QtQuick
import Korvel.Theme
import Korvel.Ui

// One cut, box or pin: its label, and a close mark that removes it.
Rectangle {
    id: chip
    property string label
    property string icon: "content_cut"
    property color tint: Theme.roles.danger
    property bool selected: false
    signal removed()
    signal tapped()
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 30
    radius: height / 2
    color: Theme.withAlpha(chip.tint, chip.selected ? 0.22 : 0.10)
    border.width: chip.selected ? 2 : 1
    border.color: Theme.withAlpha(chip.tint, chip.selected ? 0.9 : 0.30)

    MouseArea {
        anchors.fill: parent
        onClicked: chip.tapped()
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: chip.icon.length > 0
            name: chip.icon
            size: 12
            color: chip.tint
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            weight: 600
            color: chip.tint
        }
        AppIcon {
            objectName: "studio-cut-remove"
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 14
            color: chip.tint
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.PointingHandCursor
                onClicked: chip.removed()
            }
        }
    }
}
