import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// A square icon button; `selected` fills it with the selection colours, and
// `danger` draws an action that destroys data in the danger colour.
T.ToolButton {
    id: control
    property string iconName
    property bool selected: false
    property bool danger: false
    readonly property color iconColor: !enabled ? Theme.roles.textSecondary
                                       : selected ? Theme.roles.selectedForeground
                                       : danger ? Theme.roles.danger : Theme.roles.textSecondary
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
        color: control.iconColor
    }

    background: Rectangle {
        radius: Math.min(Theme.radius.button, height / 2)
        color: control.enabled && control.selected ? Theme.roles.selectedBackground : "transparent"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: control.danger ? Theme.roles.danger : Theme.roles.utilityAction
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
