import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

T.Slider {
    id: control
    implicitWidth: 200
    implicitHeight: 32
    leftPadding: 10
    rightPadding: 10
    readonly property color activeColor: enabled || Theme.highContrast ? Theme.roles.utilityAction : Theme.roles.textMuted

    background: Item {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - 2
        width: control.availableWidth
        height: 4
        Rectangle {
            anchors.fill: parent
            radius: 2
            color: Theme.highContrast ? Theme.roles.outline : Theme.tone.border
        }
        Rectangle {
            x: control.mirrored ? parent.width - width : 0
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 2
            color: control.activeColor
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width) + (control.mirrored ? 0 : 0)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 16
        height: 16
        radius: 8
        color: control.activeColor

        Rectangle {
            anchors.centerIn: parent
            width: 36
            height: 36
            radius: 18
            z: -1
            color: Theme.roles.utilityAction
            opacity: control.pressed || control.visualFocus ? (Theme.highContrast ? 0.5 : 0.12) : control.hovered ? 0.08 : 0
        }

        FocusRingFrame {
            shown: control.visualFocus && FocusVisible.value
            ringRadius: 8
        }
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
