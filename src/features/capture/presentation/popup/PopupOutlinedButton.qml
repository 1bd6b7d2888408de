import QtQuick
import QtQuick.Controls
import Korvel.CapturePopup
import Korvel.Ui

// An outlined button on a faint raised fill; an icon alone when it has no
// label, with the label as its tooltip.
AbstractButton {
    id: button
    required property popupPalette colors
    property string glyph
    property string label
    property string tip
    property real fillOpacity: 1
    property int iconSize: 16

    implicitHeight: 36
    hoverEnabled: true
    Accessible.name: label.length > 0 ? label : tip
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 500

    background: Rectangle {
        radius: 8
        color: button.enabled
               ? Qt.rgba(button.colors.raised.r, button.colors.raised.g, button.colors.raised.b, button.fillOpacity)
               : button.colors.surface
        border.color: button.visualFocus ? button.colors.utilityAction : button.colors.border
        border.width: button.visualFocus ? 2 : 1
    }
    implicitWidth: content.implicitWidth + 24
    Item {
        anchors.fill: parent
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 8
            AppIcon {
                id: glyphIcon
                anchors.verticalCenter: parent.verticalCenter
                visible: button.glyph.length > 0
                name: button.glyph
                size: button.iconSize
                color: labelText.color
            }
            Text {
                id: labelText
                anchors.verticalCenter: parent.verticalCenter
                visible: button.label.length > 0
                text: button.label
                textFormat: Text.PlainText
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10
                width: Math.min(implicitWidth, Math.max(0, button.width - 24 - (glyphIcon.visible ? glyphIcon.width + 8 : 0)))
                color: button.enabled ? button.colors.textSecondary : button.colors.textMuted
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }
    }
}
