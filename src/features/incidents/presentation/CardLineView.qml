import QtQuick
import Korvel.Theme
import Korvel.Ui

// One line of the device card: an icon and its text, which wraps.
Item {
    id: line
    required property string text
    required property string icon
    implicitWidth: 24 + label.implicitWidth
    implicitHeight: Math.max(18, label.implicitHeight)

    AppIcon {
        width: 16
        height: 18
        name: line.icon
        size: line.icon === "fiber_manual_record" ? 8 : 16
    }
    AppText {
        id: label
        x: 24
        width: line.width - x
        text: line.text
        textStyle: Theme.type.bodySmall
        color: Theme.roles.textSecondary
    }
}
