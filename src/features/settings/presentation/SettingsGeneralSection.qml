import QtQuick
import QtQuick.Controls
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The application-wide switches, the data sharing card and the floating
// capture card. A switch and a click on its row do the same: the switch
// goes through its row, which flips the stored value.
Column {
    id: section
    required property SettingsNotifier settings
    required property SettingsScreenServices services
    readonly property SettingsGeneralPage page: services.openGeneralPage(section)
    required property TelemetrySwitchesNotifier sharing
    readonly property settingsState values: settings.state
    width: parent ? parent.width : 0
    spacing: 16

    Connections {
        target: section.page
        function onNotice(error: bool, text: string) {
            if (error)
                AppSnackBar.error(text)
            else
                AppSnackBar.success(text)
        }
    }

    SettingsSectionTitle {
        text: L10n.tr.text("settingsSection.general")
    }

    SettingsCard {
        width: section.width
        SettingsRow {
            id: notifications
            objectName: "notifications_setting"
            icon: "notifications"
            title: L10n.tr.text("settings.enableNotifications")
            subtitle: L10n.tr.text("settings.enableNotificationsSubtitle")
            tappable: true
            onTapped: section.settings.setValue("settings_notifications_enabled", !section.values.notificationsEnabled)
            SettingsSwitch {
                checked: section.values.notificationsEnabled
                onToggled: notifications.tapped()
            }
        }
        SettingsPermissionNote {
            visible: section.page.permissionDenied
            height: visible ? implicitHeight : 0
            onOpenSettings: section.page.openSystemSettings()
        }
        SettingsRow {
            id: autoLaunch
            objectName: "system_auto_launch_setting"
            readonly property bool known: section.page.autoLaunchEnabled !== undefined
            visible: section.page.autoLaunchShown
            height: visible ? implicitHeight : 0
            icon: "restart"
            title: L10n.tr.named(section.page.autoLaunchTitleKey, {appName: L10n.tr.appName})
            subtitle: L10n.tr.text(section.page.autoLaunchSubtitleKey)
            tappable: known && !section.page.autoLaunchBusy
            onTapped: section.page.changeAutoLaunch(!section.page.autoLaunchEnabled)
            AppBusyIndicator {
                objectName: "auto_launch_busy"
                visible: section.page.autoLaunchBusy
                width: visible ? 24 : 0
                height: 24
                strokeWidth: 2
            }
            AppIconButton {
                objectName: "auto_launch_retry"
                visible: !section.page.autoLaunchBusy && !autoLaunch.known
                width: visible ? implicitWidth : 0
                iconName: "refresh"
                iconSize: 20
                ToolTip.visible: hovered
                ToolTip.text: L10n.tr.text("common.retry")
                onClicked: section.page.refreshAutoLaunch()
            }
            SettingsSwitch {
                visible: !section.page.autoLaunchBusy && autoLaunch.known
                width: visible ? implicitWidth : 0
                checked: section.page.autoLaunchEnabled === true
                onToggled: autoLaunch.tapped()
            }
        }
        SettingsRow {
            id: closeToTray
            objectName: "close_to_tray_setting"
            icon: "system_update"
            title: L10n.tr.text("settings.closeToTray")
            tappable: true
            onTapped: section.settings.setValue("minimize_to_tray", !section.values.minimizeToTray)
            SettingsSwitch {
                checked: section.values.minimizeToTray
                onToggled: closeToTray.tapped()
            }
        }
    }

    SharingSettingsCard {
        width: section.width
        switches: section.sharing
    }

    // Floating capture's card belongs to that feature's own module.
    Loader {
        objectName: "floating_capture_settings_slot"
        width: section.width
        active: section.services.floatingCapture !== null
        Component.onCompleted: setSource("qrc:/qt/qml/Korvel/CapturePopup/FloatingCaptureSettingsCard.qml",
                                         {model: section.services.floatingCapture})
    }
}
