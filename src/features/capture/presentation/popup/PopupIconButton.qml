import QtQuick
import QtQuick.Controls
import Korvel.CapturePopup
import Korvel.Ui

// A 32-pixel square button holding one icon, with its tooltip.
AbstractButton {
    id: button
    required property popupPalette colors
    property string glyph
    property color tint
    property string tip

    implicitWidth: 32
    implicitHeight: 32
    hoverEnabled: true
    Accessible.name: tip
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 500

    background: Rectangle {
        radius: 8
        color: button.hovered ? Qt.rgba(button.colors.utilityAction.r, button.colors.utilityAction.g,
                                        button.colors.utilityAction.b, 0.10) : "transparent"
        border.color: button.colors.utilityAction
        border.width: button.visualFocus ? 2 : 0
    }
    contentItem: AppIcon {
        name: button.glyph
        size: 16
        color: button.tint
    }
}
