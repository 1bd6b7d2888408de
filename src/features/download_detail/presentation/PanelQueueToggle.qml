import QtQuick
import Korvel.Theme
import Korvel.Ui

// A queue switch: accent on a tint while on, a muted icon while off.
Rectangle {
    id: toggle
    property string icon
    property bool active: false
    property string tooltip
    signal clicked()

    implicitWidth: 34
    implicitHeight: 32
    radius: 8
    color: active ? Qt.alpha(Theme.roles.accent, 0.12) : "transparent"
    border.width: active ? 1 : 0
    border.color: Theme.roles.accent
    Behavior on color { ColorAnimation { duration: 300 } }
    Accessible.role: Accessible.Button
    Accessible.name: tooltip

    AppIcon {
        anchors.centerIn: parent
        name: toggle.icon
        size: 18
        color: toggle.active ? Theme.roles.accent : Theme.roles.textMuted
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: toggle.clicked()
    }
    AppToolTip {
        visible: area.containsMouse
        text: toggle.tooltip
    }
}
