import QtQuick
import Korvel.CapturePopup
import Korvel.Ui

// The banner's status: an icon in the row's colour, a title and one line,
// on a faint fill of that colour.
Rectangle {
    id: box
    required property popupPalette colors
    required property color tone
    property real fillOpacity: 0.06
    property string glyph
    property int iconSize: 20
    property string title
    property string line
    property int lineCount: 1

    implicitHeight: texts.implicitHeight + 20
    radius: 8
    color: Qt.rgba(tone.r, tone.g, tone.b, fillOpacity)
    border.color: Qt.rgba(tone.r, tone.g, tone.b, 0.30)

    AppIcon {
        id: glyphIcon
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: box.glyph
        size: box.iconSize
        color: box.tone
    }
    Column {
        id: texts
        anchors.left: glyphIcon.right
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: box.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: box.colors.textPrimary
            font.pixelSize: 16
            font.weight: Font.Medium
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            width: parent.width
            text: box.line
            textFormat: Text.PlainText
            wrapMode: box.lineCount > 1 ? Text.Wrap : Text.NoWrap
            maximumLineCount: box.lineCount
            elide: Text.ElideRight
            color: box.colors.textSecondary
            font.pixelSize: 14
            horizontalAlignment: Text.AlignLeft
        }
    }
}
