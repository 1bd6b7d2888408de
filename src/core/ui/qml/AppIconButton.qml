import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// A square icon button; `selected` fills it with the selection colours.
T.ToolButton {
    id: control
    property string iconName
    property bool selected: false
    property real iconSize: 20

    implicitWidth: 40
    implicitHeight: 40
    focusPolicy: Qt.StrongFocus
    // Enter activates a focused button, as Space does.
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    opacity: enabled ? 1 : 0.45
    Accessible.name: text

    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: control.enabled && control.selected ? Theme.roles.selectedForeground : Theme.roles.textSecondary
    }

    background: Rectangle {
        radius: Math.min(Theme.radius.button, height / 2)
        color: control.enabled && control.selected ? Theme.roles.selectedBackground : "transparent"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.roles.utilityAction
            opacity: control.down || control.visualFocus ? 0.12 : control.hovered ? 0.08 : 0
        }

        FocusRingFrame {
            shown: control.visualFocus && FocusVisible.value
            ringRadius: parent.radius
        }
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
