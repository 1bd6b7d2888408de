import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// `textColor` marks an item apart, such as a destructive one in the danger colour.
T.MenuItem {
    id: control
    property color textColor: Theme.roles.text
    implicitWidth: Math.max(200, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: 40
    leftPadding: 16
    rightPadding: 16
    font: Theme.type.bodyMedium.font

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? control.textColor : Theme.roles.textMuted
        // High contrast gives muted text nearly the strength of plain text,
        // so a disabled item also fades, as disabled controls do elsewhere.
        opacity: control.enabled ? 1 : 0.38
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        color: Theme.roles.utilityAction
        opacity: control.down ? 0.12 : control.highlighted || control.hovered ? 0.08 : 0
        FocusRingFrame {
            shown: control.visualFocus && FocusVisible.value
            outset: 0
        }
    }

    HoverHandler {
        cursorShape: control.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
