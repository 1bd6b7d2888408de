import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n

// Said inside the notifications card while the desktop shows no
// notifications, with the way to its settings.
Item {
    id: note
    signal openSettings()
    width: parent ? parent.width : 0
    implicitHeight: strip.height + 12

    readonly property color orange: "#FF9800"
    readonly property color orange700: "#F57C00"

    Rectangle {
        id: strip
        objectName: "notification_permission_note"
        x: 16
        width: note.width - 32
        height: line.implicitHeight + 16
        radius: Theme.radius.card
        color: Theme.withAlpha(note.orange, Theme.dark ? 0.10 : 0.05)
        border.width: 1
        border.color: Theme.withAlpha(note.orange, 0.30)

        Row {
            id: line
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: strip.width - 24
            spacing: 8
            AppIcon {
                id: warning
                anchors.verticalCenter: parent.verticalCenter
                name: "warning"
                size: 18
                color: note.orange700
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: line.width - warning.width - open.width - 16
                text: L10n.tr.text("settings.notificationsDisabledOS")
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.bodySmall.font.pixelSize
                color: Theme.dark ? "#FFB74D" : "#EF6C00"
                wrapMode: Text.Wrap
            }
            SettingsButton {
                id: open
                objectName: "notification_settings_open"
                anchors.verticalCenter: parent.verticalCenter
                variant: "text"
                foreground: note.orange700
                text: L10n.tr.text("settings.notificationsOpenSettings")
                onClicked: note.openSettings()
            }
        }
    }
}
