import QtQuick
import Korvel.Theme
import Korvel.Ui

// A quick button of the quick-edit tools: a short label on a soft surface.
Rectangle {
    id: chip
    property alias text: label.text
    signal clicked

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 28
    radius: 6
    color: area.containsMouse ? Qt.rgba(1, 1, 1, 0.14) : Qt.rgba(1, 1, 1, 0.08)
    Accessible.role: Accessible.Button
    Accessible.name: label.text
    AppText {
        id: label
        anchors.centerIn: parent
        color: Theme.palette.darkLightText
        textStyle: Theme.type.labelMedium
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.clicked()
    }
}
