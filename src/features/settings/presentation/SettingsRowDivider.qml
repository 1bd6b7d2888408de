import QtQuick
import Korvel.Theme

// The faint line between neighbouring rows of a card.
Item {
    width: parent ? parent.width : 0
    height: 1
    Rectangle {
        x: 16
        width: parent.width - 32
        height: 1
        color: Theme.withAlpha(Theme.roles.border, 0.06)
    }
}
