import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// A radio button; `accentColor` draws the ring and dot while selected.
T.RadioButton {
    id: control
    property color accentColor: Theme.roles.utilityAction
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
        width: 20
        height: 20
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: control.checked && control.enabled ? control.accentColor
                      : Theme.highContrast ? Theme.roles.outline : Theme.roles.textSecondary

        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            visible: control.checked
            color: control.enabled ? control.accentColor : Theme.roles.textMuted
        }

        Rectangle {
            anchors.centerIn: parent
            width: 36
            height: 36
            radius: 18
            z: -1
            color: control.accentColor
            opacity: control.down || control.visualFocus ? 0.12 : control.hovered ? 0.08 : 0
        }

        FocusRingFrame {
            shown: control.visualFocus && FocusVisible.value
            ringRadius: 10
        }
    }

    contentItem: Text {
        leftPadding: control.mirrored ? 0 : control.indicator.width + control.spacing
        rightPadding: control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        font: control.font
        color: Theme.roles.text
        verticalAlignment: Text.AlignVCenter
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
