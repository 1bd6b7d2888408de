import QtQuick
import Korvel.Settings

// The advanced page: network, platforms and the settings data, each block
// with the page object that serves it for as long as the page is shown.
Column {
    id: page
    required property SettingsNotifier settings
    required property SettingsScreenServices services
    width: parent ? parent.width : 0
    spacing: 16

    SettingsNetworkSection {
        objectName: "settings_network_section"
        settings: page.settings
        page: page.services.openNetworkPage(page)
    }
    SettingsPlatformsSection {
        settings: page.settings
        page: page.services.openPlatformsPage(page)
    }
    SettingsDataSection {
        flow: page.services.openDataFlow(page)
    }
}
