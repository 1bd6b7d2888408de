import QtQuick
import QtQuick.Controls
import Korvel.DownloadList
import Korvel.Ui

// The status of a row: a ring with the progress while downloading, else the
// status icon, and the status text.
Item {
    id: lane
    property string text
    property color color
    property color textColor: color
    property string icon
    property bool ring: false
    property real progress: -1
    property bool shown: true
    implicitHeight: 18

    Item {
        id: indicator
        width: 16
        height: 16
        // Anchored, not placed, so a mirrored layout puts it at the right.
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        AppStockBusyIndicator {
            anchors.fill: parent
            visible: lane.ring && lane.progress < 0
            shown: lane.shown
        }
        ProgressRing {
            anchors.fill: parent
            visible: lane.ring && lane.progress >= 0
            value: Math.max(0, lane.progress)
            color: lane.color
            stroke: 2
        }
        MaterialIcon {
            anchors.centerIn: parent
            visible: !lane.ring
            name: lane.icon
            size: 16
            color: lane.color
        }
    }
    Text {
        anchors.left: indicator.right
        anchors.leftMargin: 4
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: lane.text
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 12
        font.weight: Font.DemiBold
        color: lane.textColor
    }
}
