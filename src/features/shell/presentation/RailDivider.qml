import QtQuick

// A one-pixel rule between the rail's groups.
Item {
    property bool compact: false
    property color color
    width: parent ? parent.width : 0
    height: 1 + 2 * (compact ? 2 : 8)
    Rectangle {
        x: 12
        width: parent.width - 24
        y: parent.compact ? 2 : 8
        height: 1
        color: parent.color
    }
}
