import QtQuick
import Korvel.Theme

// A card that groups settings rows, one under the other.
Rectangle {
    id: card
    default property alias rows: column.data
    implicitHeight: column.implicitHeight
    radius: Theme.radius.card
    clip: true
    color: Theme.dark ? Theme.roles.surface2 : "white"
    border.width: 1
    border.color: Theme.roles.border

    Column {
        id: column
        width: card.width
    }
}
