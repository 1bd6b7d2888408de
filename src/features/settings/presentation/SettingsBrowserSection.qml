import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The in-app browser's search engine, page content filters and HTTPS rule.
// Each shows its change at once; the browser stores it.
Column {
    id: section
    // The browser's notifiers: a SearchEngineNotifier and four BrowserSwitchNotifiers.
    required property var searchEngine
    required property var adBlock
    required property var popupBlock
    required property var mediaSniffing
    required property var httpsEnforcement
    width: parent ? parent.width : 0
    spacing: 16

    component SwitchRow: SettingsRow {
        id: switchRow
        required property var source
        tappable: true
        onTapped: source.flip()
        BrandSwitch {
            checked: switchRow.source.state
            onToggled: switchRow.source.flip()
        }
    }

    SettingsSectionTitle {
        text: L10n.tr.text("settingsSection.browser")
    }

    SettingsCard {
        width: section.width
        SettingsRow {
            icon: "search"
            title: L10n.tr.text("browserSettings.searchEngine")
            SettingsInlineDropdown {
                objectName: "search_engine_dropdown"
                items: section.searchEngine.engines
                labels: section.searchEngine.engineLabels
                value: section.searchEngine.engine
                tooltip: L10n.tr.text("browserSettings.searchEngine")
                onChanged: value => section.searchEngine.choose(value)
            }
        }
    }

    SettingsCard {
        width: section.width
        title: L10n.tr.text("browserSettings.pageContentSection")
        SwitchRow {
            objectName: "ad_block_setting"
            source: section.adBlock
            icon: "block"
            title: L10n.tr.text("adBlock.toggle")
            subtitle: L10n.tr.text("adBlock.description")
        }
        SettingsRowDivider {}
        SwitchRow {
            objectName: "popup_block_setting"
            source: section.popupBlock
            icon: "open_in_new"
            title: L10n.tr.text("popupBlocker.toggle")
            subtitle: L10n.tr.text("popupBlocker.description")
        }
        SettingsRowDivider {}
        SwitchRow {
            objectName: "media_sniffing_setting"
            source: section.mediaSniffing
            icon: "explore"
            title: L10n.tr.text("browser.mediaSniffEnabled")
            subtitle: L10n.tr.text("browser.mediaSniffDescription")
        }
    }

    SettingsCard {
        width: section.width
        title: L10n.tr.text("browserSettings.securitySection")
        SwitchRow {
            objectName: "https_enforcement_setting"
            source: section.httpsEnforcement
            icon: "lock"
            title: L10n.tr.text("https.toggle")
            subtitle: L10n.tr.text("https.description")
        }
    }
}
