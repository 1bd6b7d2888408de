import QtQuick
import Korvel.CommandBar
import Korvel.Theme

// A footer action of the destination popover: icon, label and a check
// when it names the current destination.
Rectangle {
    id: action
    property string iconName
    property string label
    property bool checked: false
    signal activated()

    height: 40
    color: mouse.containsMouse ? Theme.withAlpha(Theme.roles.accent, 0.05) : "transparent"
    opacity: enabled ? 1 : 0.5
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (action.enabled) action.activated()

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: action.activated()
    }
    // Anchors, not x, so that a right-to-left layout mirrors the row.
    CommandBarIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: action.iconName
        size: 18
        color: Theme.roles.textSecondary
    }
    Text {
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: mark.visible ? mark.left : parent.right
        anchors.rightMargin: mark.visible ? 8 : 16
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        text: action.label
        elide: Text.ElideRight
        color: Theme.roles.text
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    CommandBarIcon {
        id: mark
        visible: action.checked
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "check"
        size: 18
        color: Theme.roles.accent
    }
}
