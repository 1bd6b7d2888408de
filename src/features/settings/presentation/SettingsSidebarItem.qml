import QtQuick
import Korvel.Theme
import Korvel.Ui

// One section of the settings sidebar: a focusable button showing its
// selection, hover and keyboard focus.
Rectangle {
    id: item
    property string icon
    property string label
    property bool selected: false
    property bool focused: false
    signal activated()

    readonly property color foreground: selected ? Theme.roles.selectedForeground : Theme.roles.textSecondary

    implicitHeight: Math.max(48, content.implicitHeight + 16)
    radius: Theme.radius.card
    color: selected ? Theme.roles.selectedBackground
                    : hover.hovered || tap.pressed ? Theme.roles.surface3 : "transparent"
    border.width: focused ? 2 : selected ? 1 : 0
    border.color: focused ? Theme.roles.focus : Theme.withAlpha(Theme.roles.accent, 0.46)
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.selected: selected
    Accessible.onPressAction: item.activated()

    Row {
        id: content
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 24
        spacing: 12
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: item.icon
            size: 18
            color: item.foreground
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 30
            text: item.label
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.bodySmall.font.pixelSize
            font.weight: item.selected ? Font.DemiBold : Font.Medium
            color: item.foreground
            maximumLineCount: 2
            wrapMode: Text.Wrap
            elide: Text.ElideRight
        }
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        id: tap
        onTapped: item.activated()
    }
}
