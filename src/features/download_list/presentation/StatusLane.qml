import QtQuick
import QtQuick.Controls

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
    implicitHeight: 18

    Item {
        id: indicator
        width: 16
        height: 16
        anchors.verticalCenter: parent.verticalCenter
        BusyIndicator {
            anchors.fill: parent
            visible: lane.ring && lane.progress < 0
            running: visible
        }
        Canvas {
            id: ringCanvas
            anchors.fill: parent
            visible: lane.ring && lane.progress >= 0
            property real value: lane.progress
            property color tint: lane.color
            onValueChanged: requestPaint()
            onTintChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.lineWidth = 2
                ctx.strokeStyle = Qt.rgba(tint.r, tint.g, tint.b, 0.25)
                ctx.beginPath()
                ctx.arc(8, 8, 7, 0, 2 * Math.PI)
                ctx.stroke()
                ctx.strokeStyle = tint
                ctx.beginPath()
                ctx.arc(8, 8, 7, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.max(0, value))
                ctx.stroke()
            }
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
