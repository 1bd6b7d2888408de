import QtQuick
import Korvel.Theme

// Draws a 2-px ring around its content while `target` (by default this
// wrapper's first content item) holds the primary keyboard focus and the user
// works with the keyboard.
Item {
    id: wrapper
    default property alias content: holder.data
    property Item target: holder.children.length > 0 ? holder.children[0] : null
    property real borderRadius: 0
    property real outset: 0
    property real insetLeft: 0
    property real insetTop: 0
    property real insetRight: 0
    property real insetBottom: 0
    property color color: Theme.roles.focus
    property string ringName: "keyboard_focus_ring"
    readonly property bool ringShown: target !== null && target.activeFocus
                                      && wrapper.Window.activeFocusItem === target && FocusVisible.value

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
    }

    FocusRingFrame {
        objectName: wrapper.ringName
        shown: wrapper.ringShown
        outset: wrapper.outset
        insetLeft: wrapper.insetLeft
        insetTop: wrapper.insetTop
        insetRight: wrapper.insetRight
        insetBottom: wrapper.insetBottom
        ringRadius: wrapper.borderRadius
        ringColor: wrapper.color
    }
}
