import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

T.CheckBox {
    id: control
    implicitWidth: implicitIndicatorWidth + (text.length > 0 ? spacing + implicitContentWidth : 0) + leftPadding + rightPadding
    implicitHeight: Math.max(40, implicitContentHeight)
    spacing: 8
    leftPadding: 2
    rightPadding: 2
    opacity: enabled ? 1 : 0.45
    font: Theme.type.bodyMedium.font

    indicator: Rectangle {
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        radius: Theme.radius.checkbox
        readonly property bool on: control.checkState !== Qt.Unchecked
        color: on && control.enabled ? Theme.roles.utilityAction : "transparent"
        border.width: on ? 0 : 2
        border.color: Theme.highContrast ? Theme.roles.outline : Theme.roles.textSecondary

        AppIcon {
            anchors.centerIn: parent
            visible: parent.on
            name: control.checkState === Qt.PartiallyChecked ? "remove" : "check"
            size: 16
            color: Theme.roles.onUtilityAction
        }

        Rectangle {
            anchors.centerIn: parent
            width: 36
            height: 36
            radius: 18
            z: -1
            color: Theme.roles.utilityAction
            opacity: control.down || control.visualFocus ? 0.12 : control.hovered ? 0.08 : 0
        }

        FocusRingFrame {
            shown: control.visualFocus && FocusVisible.value
            ringRadius: parent.radius
        }
    }

    contentItem: Text {
        leftPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
        rightPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: Theme.roles.text
        verticalAlignment: Text.AlignVCenter
        // Set, so that it mirrors: a Latin label in a right-to-left
        // language stays beside its box.
        horizontalAlignment: Text.AlignLeft
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
