import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui

// A drop-down in the application's colours, without an underline.
ComboBox {
    id: control
    implicitWidth: 180
    implicitHeight: 40
    font: Theme.type.bodyMedium.font
    palette.text: Theme.roles.text
    palette.buttonText: Theme.roles.text
    palette.window: Theme.roles.surface1
    palette.base: Theme.roles.surface1
    palette.highlight: Theme.roles.selectedBackground
    palette.highlightedText: Theme.roles.selectedForeground
    contentItem: AppText {
        leftPadding: 12
        rightPadding: control.indicator.width + 8
        text: control.displayText
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        color: Theme.roles.text
    }
    indicator: AppIcon {
        x: control.mirrored ? 8 : control.width - width - 8
        anchors.verticalCenter: control.verticalCenter
        name: "arrow_drop_down"
        size: 22
    }
    background: Rectangle {
        radius: Theme.radius.input
        color: Theme.roles.surface1
        border.width: 1
        border.color: control.activeFocus ? Theme.roles.focus : Theme.roles.border
    }
}
