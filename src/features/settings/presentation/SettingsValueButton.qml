import QtQuick
import Korvel.Theme
import Korvel.Ui

// A compact bordered value that opens its picker when clicked. It takes its
// own clicks (a mouse area, not a tap handler), so inside a tappable row one
// click reaches the button alone.
Rectangle {
    id: button
    property string label
    signal tapped()

    implicitWidth: text.implicitWidth + 24
    implicitHeight: 32
    radius: Theme.radius.input
    color: pointer.containsMouse ? Theme.roles.surface3 : "transparent"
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
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.tapped()
    }
    FocusRingFrame {
        shown: button.activeFocus && FocusVisible.value
        ringRadius: button.radius
    }
}
