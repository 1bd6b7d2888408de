import QtQuick
import Korvel.CommandBar
import Korvel.Theme
import Korvel.Ui

// A titled band of the advanced defaults form.
Column {
    id: band
    property string icon
    property string title
    property string note
    default property alias content: holder.data

    spacing: 12
    bottomPadding: 24

    Row {
        spacing: 8
        width: parent.width
        CommandBarIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: band.icon
            size: 18
            color: Theme.roles.accent
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, band.width - 70)
            text: band.title
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }
        Item {
            visible: band.note.length > 0
            width: 32
            height: 32
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Button
            Accessible.name: band.note
            CommandBarIcon {
                anchors.centerIn: parent
                name: "info"
                size: 18
            }
            MouseArea {
                id: noteMouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: noteTip.visible = true
            }
            AppToolTip {
                id: noteTip
                delay: 300
                timeout: 8000
                visible: noteMouse.containsMouse
                text: band.note
            }
        }
    }
    Column {
        id: holder
        width: parent.width
        spacing: 12
    }
}
