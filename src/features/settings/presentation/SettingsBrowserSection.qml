import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The in-app browser's search engine, page content filters and HTTPS rule,
// each showing its change at once while the browser stores it, and the
// clearing of its history and bookmarks after a confirmation.
Column {
    id: section
    required property SettingsScreenServices services
    readonly property SettingsBrowserPage page: services.openBrowserPage(section)
    required property SearchEngineNotifier searchEngine
    required property BrowserSwitchNotifier adBlock
    required property BrowserSwitchNotifier popupBlock
    required property BrowserSwitchNotifier mediaSniffing
    required property BrowserSwitchNotifier httpsEnforcement
    width: parent ? parent.width : 0
    spacing: 16

    component SwitchRow: SettingsRow {
        id: switchRow
        required property BrowserSwitchNotifier source
        tappable: true
        onTapped: source.flip()
        SettingsSwitch {
            checked: switchRow.source.state
            onToggled: switchRow.source.flip()
        }
    }

    // A row that deletes something once the person confirmed it.
    component ClearRow: SettingsRow {
        id: clearRow
        required property string confirmMessage
        required property string confirmLabel
        signal asked()
        signal confirmed()
        SettingsDestructiveButton {
            objectName: clearRow.objectName + "_button"
            variant: "text"
            text: L10n.tr.text("browserSettings.clearDataAction")
            onClicked: clearRow.asked()
        }
    }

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

    SettingsCard {
        width: section.width
        ClearRow {
            id: historyRow
            objectName: "clear_history_setting"
            icon: "history"
            title: L10n.tr.text("browser.clearHistory")
            confirmMessage: L10n.tr.text("browser.clearHistoryConfirm")
            confirmLabel: L10n.tr.text("browser.clearHistory")
            onAsked: confirmDialog.ask(historyRow)
            onConfirmed: section.page.clearHistory()
        }
        SettingsRowDivider {}
        ClearRow {
            id: bookmarksRow
            objectName: "clear_bookmarks_setting"
            icon: "bookmark"
            title: L10n.tr.text("browserSettings.clearBookmarks")
            confirmMessage: L10n.tr.text("browserSettings.clearBookmarksConfirm")
            confirmLabel: L10n.tr.text("browserSettings.clearBookmarks")
            onAsked: confirmDialog.ask(bookmarksRow)
            onConfirmed: section.page.clearBookmarks()
        }
    }

    AppConfirmDialog {
        id: confirmDialog
        objectName: "browser_clear_dialog"
        // The row whose deletion is asked about.
        property ClearRow asking: null
        function ask(row) {
            asking = row
            message = row.confirmMessage
            confirmLabel = row.confirmLabel
            open()
        }
        title: L10n.tr.text("browserSettings.clearDataAction")
        onAnswered: confirmed => {
            if (confirmed && asking)
                asking.confirmed()
            asking = null
        }
    }
}
