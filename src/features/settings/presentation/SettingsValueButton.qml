import QtQuick
import Korvel.Theme

// A compact bordered value that opens its picker when clicked.
Rectangle {
    id: button
    property string label
    signal tapped()

    implicitWidth: text.implicitWidth + 24
    implicitHeight: 32
    radius: Theme.radius.input
    color: hover.hovered ? Theme.roles.surface3 : "transparent"
    border.width: 1
    border.color: Theme.roles.border
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            button.tapped()
            event.accepted = true
        }
    }

    Text {
        id: text
        anchors.centerIn: parent
        text: button.label
        font.family: Theme.fontFamily
        font.pixelSize: 14
        color: Theme.roles.text
    }
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: button.tapped()
    }
}
