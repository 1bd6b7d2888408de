import QtQuick
import Korvel.Theme
import Korvel.Ui

// One cut: its span, and a close mark that removes it.
Rectangle {
    id: chip
    property string label
    signal removed()
    implicitWidth: row.implicitWidth + 20
    implicitHeight: 30
    radius: height / 2
    color: Theme.withAlpha(Theme.roles.danger, 0.10)
    border.width: 1
    border.color: Theme.withAlpha(Theme.roles.danger, 0.30)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "content_cut"
            size: 12
            color: Theme.roles.danger
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            weight: 600
            color: Theme.roles.danger
        }
        AppIcon {
            objectName: "studio-cut-remove"
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 14
            color: Theme.roles.danger
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.PointingHandCursor
                onClicked: chip.removed()
            }
        }
    }
}
