import QtQuick

// A soft shadow behind a raised surface (dialogs, menus): rings that grow
// outwards with falling opacity, moved down by `offset`. Plain rectangles,
// so it looks the same on every scene graph backend.
Item {
    id: shadow
    property real radius
    property int spread: 8
    property real offset: 3
    // Opacity of the shadow right at the surface's edge.
    property real strength: 0.24

    anchors.fill: parent
    anchors.topMargin: offset
    anchors.bottomMargin: -offset
    z: -1

    // The linter of Qt 6.4 takes the ids of this file as unknown inside a delegate.
    // qmllint disable unqualified
    Repeater {
        model: shadow.spread
        Rectangle {
            required property int index
            readonly property real grow: index + 1
            x: -grow
            y: -grow
            width: shadow.width + 2 * grow
            height: shadow.height + 2 * grow
            radius: shadow.radius + grow
            color: Qt.rgba(0, 0, 0, shadow.strength / shadow.spread)
        }
    }
    // qmllint enable unqualified
}
