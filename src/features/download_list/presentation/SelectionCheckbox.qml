import QtQuick
import Korvel.Theme

// The selection box of rows and cards; it draws only, its owner handles taps.
Rectangle {
    id: box
    property bool selected: false
    property bool partial: false
    property bool overMedia: false
    property color outlineColor: Theme.roles.outline
    readonly property bool filled: selected || partial

    width: 20
    height: 20
    radius: 4
    border.width: 1.5
    color: filled ? Theme.roles.selectedBackground : (overMedia ? Qt.rgba(0, 0, 0, 0.5) : "transparent")
    border.color: filled ? Theme.roles.selectedBackground
                         : (overMedia ? Qt.rgba(1, 1, 1, 0.32) : outlineColor)
    Behavior on color { ColorAnimation { duration: 150 } }

    MaterialIcon {
        anchors.centerIn: parent
        visible: box.filled
        name: box.partial ? "remove" : "check"
        size: box.partial ? 13 : 12
        color: Theme.roles.selectedForeground
    }
}
