import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui

// A side button of the audio player's transport row: a muted 28 px icon
// whose tooltip waits for a 500 ms hover.
AppIconButton {
    id: control
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    implicitWidth: 52
    implicitHeight: 52
    iconSize: 28
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: text
    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: Theme.roles.textMuted
    }
    background: Rectangle {
        radius: Theme.radius.card
        color: Theme.roles.utilityAction
        opacity: control.down ? 0.12 : control.hovered ? 0.08 : 0
    }
}
