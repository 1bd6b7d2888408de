import QtQuick
import Korvel.Theme

// The title bar of a secondary destination, 52 high with a bottom border.
Item {
    id: bar
    property string title
    default property alias actions: actionRow.data

    implicitHeight: 52
    height: 52

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: Theme.dark ? Theme.palette.homeDarkBorderStrong : Theme.roles.border
    }
    Text {
        objectName: "destination-bar-title"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.right: actionRow.left
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: Theme.fontFamily
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: Theme.roles.text
    }
    Row {
        id: actionRow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
    }
}
