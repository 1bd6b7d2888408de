import QtQuick
import QtQuick.Controls

// A square button of the picture-in-picture title row, with its tooltip.
PlayerControlButton {
    id: control
    implicitWidth: 30
    implicitHeight: 30
    iconSize: 15
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: text
}
