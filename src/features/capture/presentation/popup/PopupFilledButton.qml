import QtQuick
import QtQuick.Controls
import Korvel.CapturePopup
import Korvel.Ui

// A filled button as wide as its place: an icon and a label on the given
// colours, raised and muted while disabled.
AbstractButton {
    id: button
    required property popupPalette colors
    property string glyph
    property string label
    property color fill: colors.utilityAction
    property color ink: colors.onUtilityAction
    property int labelSize: 16

    implicitHeight: 40
    hoverEnabled: true
    text: label
    Accessible.name: label

    background: Rectangle {
        radius: 8
        color: button.enabled ? button.fill : button.colors.raised
        border.color: button.colors.textPrimary
        border.width: button.visualFocus ? 2 : 0
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: "white"
            opacity: button.enabled && button.hovered ? 0.08 : 0
        }
    }
    implicitWidth: content.implicitWidth + 16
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
                size: 16
                color: labelText.color
            }
            Text {
                id: labelText
                anchors.verticalCenter: parent.verticalCenter
                visible: button.label.length > 0
                width: Math.min(implicitWidth, Math.max(0, button.width - 16 - (glyphIcon.visible ? 24 : 0)))
                text: button.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: button.enabled ? button.ink : button.colors.textMuted
                font.family: "Inter"
                font.pixelSize: button.labelSize
                font.weight: Font.DemiBold
            }
        }
    }
}
