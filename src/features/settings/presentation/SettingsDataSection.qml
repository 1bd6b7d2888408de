import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// Export, import and reset of the settings, each confirmed by a toast.
Column {
    id: section
    required property SettingsDataFlow flow
    width: parent ? parent.width : 0
    spacing: 16

    Connections {
        target: section.flow
        function onSucceeded(text: string) { AppSnackBar.success(text) }
        function onWarned(text: string) { AppSnackBar.warning(text) }
        function onFailed(text: string) { AppSnackBar.error(text) }
    }

    SettingsSectionTitle {
        text: L10n.tr.text("settingsBackup.title")
    }

    SettingsCard {
        width: section.width
        SettingsRow {
            objectName: "settings_export"
            icon: "upload_file"
            title: L10n.tr.text("settingsBackup.export")
            tappable: true
            onTapped: section.flow.exportSettings()
            SettingsChevron {}
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "settings_import"
            icon: "download"
            title: L10n.tr.text("settingsBackup.import")
            tappable: true
            onTapped: section.flow.importSettings()
            SettingsChevron {}
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "settings_reset"
            icon: "restart_alt"
            title: L10n.tr.text("settings.resetToDefaults")
            SettingsDestructiveButton {
                objectName: "settings_reset_button"
                variant: "text"
                text: L10n.tr.text("settings.resetDialogConfirm")
                onClicked: resetDialog.open()
            }
        }
    }

    AppConfirmDialog {
        id: resetDialog
        objectName: "settings_reset_dialog"
        title: L10n.tr.text("settings.resetDialogTitle")
        message: L10n.tr.text("settings.resetDialogMessage")
        confirmLabel: L10n.tr.text("settings.resetDialogConfirm")
        onAnswered: confirmed => {
            if (confirmed)
                section.flow.resetToDefaults()
        }
    }
}
