import QtQuick
import Korvel.Theme

// The 2-px keyboard focus ring around its parent: `outset` is how far the
// ring's outer edge lies outside the parent's edges. It never takes input.
Rectangle {
    property real outset: 4
    property real insetLeft: 0
    property real insetTop: 0
    property real insetRight: 0
    property real insetBottom: 0
    property real ringRadius: 0
    property color ringColor: Theme.roles.focus
    property bool shown: false

    x: insetLeft - outset
    y: insetTop - outset
    width: (parent ? parent.width : 0) - insetLeft - insetRight + 2 * outset
    height: (parent ? parent.height : 0) - insetTop - insetBottom + 2 * outset
    radius: ringRadius > 0 ? ringRadius + Math.max(0, outset) : 0
    color: "transparent"
    border.width: 2
    border.color: ringColor
    visible: shown
    z: 100
    Accessible.ignored: true
}
