import QtQuick
import Korvel.Theme

// The softly filled, thinly outlined card every quick-edit tool sits on.
Rectangle {
    default property alias content: column.data
    property alias spacing: column.spacing

    implicitHeight: column.implicitHeight + 24
    radius: Theme.radius.card
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.1)
    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 10
    }
}
