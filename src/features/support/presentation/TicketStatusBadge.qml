import QtQuick
import Korvel.Theme
import Korvel.Ui

// A ticket's status in its colour, on a tint of it.
Rectangle {
    id: badge
    property string label
    property color tone
    property int pixelSize: 12
    implicitWidth: text.implicitWidth + 16
    implicitHeight: text.implicitHeight + 6
    radius: Theme.brandId === "murello" ? height / 2 : Theme.brandId === "korvel" ? 3 : 8
    color: Qt.alpha(tone, Theme.dark ? 0.18 : 0.12)
    border.width: 1
    border.color: Qt.alpha(tone, Theme.dark ? 0.34 : 0.26)
    AppText {
        id: text
        anchors.centerIn: parent
        width: Math.min(implicitWidth, badge.width - 16)
        elide: Text.ElideRight
        text: badge.label
        textFormat: Text.PlainText
        color: badge.tone
        weight: Font.Bold
        font.pixelSize: badge.pixelSize
    }
}
