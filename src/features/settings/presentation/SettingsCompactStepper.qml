import QtQuick
import Korvel.Theme
import Korvel.Ui

// Minus, the value and plus in one bordered box; each button is enabled
// only while the step stays within min and max. Each button takes its own
// clicks (a mouse area, not a tap handler), so a click on it, even a
// disabled one, never reaches a row around the stepper.
Rectangle {
    id: stepper
    property int value
    property int min
    property int max
    signal changed(int value)

    implicitWidth: steps.implicitWidth + 2
    implicitHeight: steps.implicitHeight + 2
    radius: Theme.radius.card
    color: "transparent"
    border.width: 1
    border.color: Theme.roles.outline

    component StepButton: Rectangle {
        id: step
        property string glyph
        property bool active
        signal activated()
        width: 32
        height: 32
        radius: 2
        color: pointer.containsMouse && step.active ? Theme.roles.surface3 : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: glyph
        Text {
            anchors.centerIn: parent
            text: step.glyph
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: step.active ? Theme.roles.textSecondary : Theme.roles.outline
        }
        MouseArea {
            id: pointer
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: step.active ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: if (step.active) step.activated()
        }
    }

    Row {
        id: steps
        x: 1
        y: 1
        StepButton {
            objectName: "stepper_minus"
            glyph: "−"
            active: stepper.value > stepper.min
            onActivated: stepper.changed(stepper.value - 1)
        }
        Text {
            width: Math.max(32, implicitWidth) + 8
            height: 32
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: String(stepper.value)
            font.family: "monospace"
            font.pixelSize: Theme.type.titleSmall.font.pixelSize
            font.weight: Font.DemiBold
            color: Theme.roles.text
        }
        StepButton {
            objectName: "stepper_plus"
            glyph: "+"
            active: stepper.value < stepper.max
            onActivated: stepper.changed(stepper.value + 1)
        }
    }
}
