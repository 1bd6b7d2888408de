import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// Where downloads go, whether they are sorted into subfolders, and where the
// studio writes. The folder choices and their answers live in the flow.
Column {
    id: section
    required property SettingsNotifier settings
    required property SettingsScreenServices services
    readonly property SettingsFilesFlow flow: services.openFilesPage(section)
    readonly property settingsState values: settings.state
    readonly property bool rightToLeft: L10n.rightToLeft
    width: parent ? parent.width : 0
    spacing: 16

    Connections {
        target: section.flow
        function onNotice(error: bool, text: string) {
            if (error)
                AppSnackBar.error(text)
            else
                AppSnackBar.success(text)
        }
    }

    SettingsSectionTitle {
        text: L10n.tr.text("settingsSection.filesStorage")
    }

    SettingsCard {
        width: section.width
        SettingsRow {
            objectName: "download_location_setting"
            icon: "folder"
            title: L10n.tr.text("settings.downloadLocation")
            subtitle: section.flow.pathText(section.values.downloadPath, section.rightToLeft)
            tappable: true
            onTapped: section.flow.pickDownloadFolder()
            SettingsChevron {}
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "subfolders_setting"
            icon: "layers"
            title: L10n.tr.text("settingsFiles.subfoldersTitle")
            subtitle: section.values.usePlatformSubfolders
                      ? section.flow.subfolderExample(section.values.downloadPath, section.rightToLeft)
                      : L10n.tr.text("settingsFiles.subfoldersDesc")
            tappable: true
            onTapped: section.settings.setValue("settings_use_platform_subfolders", !section.values.usePlatformSubfolders)
            SettingsSwitch {
                checked: section.values.usePlatformSubfolders
                onToggled: section.settings.setValue("settings_use_platform_subfolders", !section.values.usePlatformSubfolders)
            }
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "studio_output_setting"
            icon: "movie"
            title: L10n.tr.text("settingsFiles.studioOutput")
            subtitle: section.flow.studioFolder.length > 0
                      ? section.flow.pathText(section.flow.studioFolder, section.rightToLeft)
                      : L10n.tr.text("settingsFiles.studioOutputDesc")
            tappable: true
            onTapped: section.flow.pickStudioFolder()
            SettingsChevron {}
        }
    }
}
