import QtQuick
import Korvel.Ui

// A round control over video: light on a dark veil, whatever the theme.
AppIconButton {
    id: control
    implicitWidth: 32
    implicitHeight: 32
    iconSize: 16
    contentItem: AppIcon {
        name: control.iconName
        size: control.iconSize
        color: "white"
    }
    background: Rectangle {
        radius: height / 2
        color: "black"
        opacity: control.down ? 0.75 : control.hovered ? 0.6 : 0.45
    }
}
