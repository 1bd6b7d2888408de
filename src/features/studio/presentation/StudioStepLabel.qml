import QtQuick
import Korvel.Theme
import Korvel.Ui

// A numbered step of the process view.
Row {
    id: step
    property string number
    property string label
    spacing: 10
    Rectangle {
        width: 24
        height: 24
        radius: 6
        color: Theme.roles.accent
        anchors.verticalCenter: parent.verticalCenter
        AppText {
            anchors.centerIn: parent
            text: step.number
            color: Theme.roles.onAccent
            textStyle: Theme.type.labelMedium
            weight: Font.Bold
        }
    }
    AppText {
        anchors.verticalCenter: parent.verticalCenter
        text: step.label
        textStyle: Theme.type.titleSmall
        weight: Font.DemiBold
        color: Theme.roles.text
    }
}
