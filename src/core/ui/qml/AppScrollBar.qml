import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// 6 px thick (8 in high contrast), thumb in the border colour.
T.ScrollBar {
    id: control
    readonly property real thickness: Theme.highContrast ? 8 : 6
    implicitWidth: vertical ? thickness + 4 : 100
    implicitHeight: vertical ? 100 : thickness + 4
    padding: 2
    visible: policy !== T.ScrollBar.AlwaysOff && size < 1
    minimumSize: 0.1

    contentItem: Rectangle {
        implicitWidth: control.thickness
        implicitHeight: control.thickness
        radius: Math.min(Theme.radius.input, control.thickness / 2)
        color: Theme.highContrast ? Theme.roles.outline : Theme.tone.border
        opacity: control.policy === T.ScrollBar.AlwaysOn || control.active ? 1 : 0.6
    }
}
