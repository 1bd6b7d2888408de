import QtQuick
import Korvel.Theme

// The frame of a secondary destination: its bar above a body limited to a
// maximum width, padded 16, 16, 16, 24.
Rectangle {
    id: page
    property string title
    property real maxWidth: 980
    default property alias body: holder.data

    color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase

    DestinationBar {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        title: page.title
    }
    Item {
        id: holder
        anchors.top: bar.bottom
        anchors.topMargin: 16
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(page.maxWidth, page.width - 32)
    }
}
