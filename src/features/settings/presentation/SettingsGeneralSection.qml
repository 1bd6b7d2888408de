import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The application-wide switches. A switch and a click on its row do the same.
Column {
    id: section
    required property SettingsNotifier settings
    readonly property settingsState values: settings.state
    width: parent ? parent.width : 0
    spacing: 16

    SettingsSectionTitle {
        text: L10n.tr.text("settingsSection.general")
    }

    SettingsCard {
        width: section.width
        SettingsRow {
            objectName: "notifications_setting"
            icon: "notifications"
            title: L10n.tr.text("settings.enableNotifications")
            subtitle: L10n.tr.text("settings.enableNotificationsSubtitle")
            tappable: true
            onTapped: section.settings.setValue("settings_notifications_enabled", !section.values.notificationsEnabled)
            BrandSwitch {
                checked: section.values.notificationsEnabled
                onToggled: section.settings.setValue("settings_notifications_enabled", !section.values.notificationsEnabled)
            }
        }
        SettingsRow {
            objectName: "close_to_tray_setting"
            icon: "system_update"
            title: L10n.tr.text("settings.closeToTray")
            tappable: true
            onTapped: section.settings.setValue("minimize_to_tray", !section.values.minimizeToTray)
            BrandSwitch {
                checked: section.values.minimizeToTray
                onToggled: value => section.settings.setValue("minimize_to_tray", value)
            }
        }
    }
}
