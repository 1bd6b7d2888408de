import QtQuick
import Korvel.Theme

// The studio's card look: the panels, the waiting cards and the recent jobs.
Rectangle {
    id: card
    default property alias content: column.data
    property real padding: 20
    property alias spacing: column.spacing
    implicitHeight: column.implicitHeight + 2 * padding
    radius: Theme.radius.card
    color: Theme.dark ? Theme.tone.surface2 : Theme.roles.background
    border.color: Theme.tone.border
    border.width: 1

    Column {
        id: column
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        spacing: 14
    }
}
