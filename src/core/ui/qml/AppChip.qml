import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// A checkable chip with a check mark while selected.
T.Button {
    id: control
    checkable: true
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 32
    leftPadding: 12
    rightPadding: 12
    font: Theme.type.labelMedium.font
    opacity: enabled ? 1 : 0.45
    // Drawn between the check mark and the text, a site's icon for one.
    property Item leading: null

    contentItem: Row {
        spacing: 6
        AppIcon {
            visible: control.checked
            name: "check"
            size: 16
            color: Theme.roles.selectedForeground
            anchors.verticalCenter: parent.verticalCenter
        }
        Item {
            visible: control.leading !== null
            implicitWidth: control.leading ? control.leading.width : 0
            implicitHeight: control.leading ? control.leading.height : 0
            anchors.verticalCenter: parent.verticalCenter
            data: control.leading ? [control.leading] : []
        }
        Text {
            text: control.text
            font: control.font
            color: control.checked ? Theme.roles.selectedForeground : Theme.roles.text
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        radius: Math.min(Theme.radius.chip, height / 2)
        color: control.checked ? Theme.roles.selectedBackground : Theme.highContrast ? Theme.roles.surface1 : "transparent"
        border.width: 1
        border.color: Theme.highContrast ? Theme.roles.outline : Theme.tone.border
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.roles.utilityAction
            opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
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
