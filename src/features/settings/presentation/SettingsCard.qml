import QtQuick
import Korvel.Theme

// A card that groups settings rows, one under the other, under an optional
// title.
Rectangle {
    id: card
    property string title
    default property alias rows: column.data
    implicitHeight: heading.height + column.implicitHeight
    radius: Theme.radius.card
    clip: true
    color: Theme.dark ? Theme.roles.surface2 : "white"
    border.width: 1
    border.color: Theme.roles.border

    Text {
        id: heading
        visible: card.title.length > 0
        width: card.width
        height: visible ? implicitHeight : 0
        leftPadding: 16
        rightPadding: 16
        topPadding: 12
        bottomPadding: 8
        text: card.title
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.labelLarge.font.pixelSize
        font.weight: Font.Bold
        color: Theme.roles.text
        elide: Text.ElideRight
    }
    Column {
        id: column
        y: heading.height
        width: card.width
    }
}
