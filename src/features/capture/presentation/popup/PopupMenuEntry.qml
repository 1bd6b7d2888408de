import QtQuick
import QtQuick.Controls
import Korvel.CapturePopup
import Korvel.Ui

// A 36-pixel menu entry: an icon (or none) and its text.
MenuItem {
    id: entry
    required property popupPalette colors
    property string glyph
    property string label
    property bool italic: false

    implicitHeight: 36
    text: label
    background: Rectangle {
        color: entry.highlighted ? Qt.rgba(entry.colors.utilityAction.r, entry.colors.utilityAction.g,
                                           entry.colors.utilityAction.b, 0.10) : "transparent"
    }
    contentItem: Row {
        spacing: 8
        leftPadding: 4
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: entry.glyph.length > 0
            name: entry.glyph
            size: 14
            color: entry.colors.textSecondary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: entry.label
            textFormat: Text.PlainText
            color: entry.colors.textPrimary
            font.pixelSize: 16
            font.italic: entry.italic
        }
    }
}
