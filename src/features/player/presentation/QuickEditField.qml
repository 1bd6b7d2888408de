import QtQuick
import QtQuick.Controls.Basic
import Korvel.Theme

// A number or time field of the quick-edit tools, on the dark panel.
TextField {
    id: field
    property string caption

    implicitHeight: 34
    color: Theme.palette.darkLightText
    selectByMouse: true
    font.family: activeFocus ? "monospace" : Theme.fontFamily
    font.bold: activeFocus
    leftPadding: 8
    rightPadding: 8
    Accessible.name: caption
    background: Rectangle {
        radius: 6
        color: Qt.rgba(1, 1, 1, 0.05)
        border.width: field.activeFocus ? 1.5 : 1
        border.color: field.activeFocus ? Theme.palette.brand : Qt.rgba(1, 1, 1, 0.18)
    }
}
