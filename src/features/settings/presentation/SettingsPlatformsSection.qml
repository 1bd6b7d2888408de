import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The browser whose sign-ins the downloads use, and the link cache. The
// browsers are looked for again whenever the block is drawn anew; the cache
// is counted when the block opens and after a clear.
Column {
    id: section
    required property SettingsNotifier settings
    required property SettingsPlatformsPage page
    width: parent ? parent.width : 0
    spacing: 16

    // Drawn anew on every change of the settings or of the choice.
    readonly property int revision: settings.savedMarker + settings.saveFailedMarker + page.cookieRevision
    readonly property settingsChoiceList choices: { void section.revision; return section.page.cookieChoices() }
    readonly property string chosen: { void section.revision; return section.page.cookieBrowser() }
    readonly property string chosenLabel: { void section.revision; return section.page.cookieBrowserLabel() }

    Component.onCompleted: page.scanCache()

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
        text: L10n.tr.text("settingsSection.platforms")
    }

    SettingsCard {
        width: section.width
        title: L10n.tr.text("settings.cookieImportTitle")
        AppText {
            width: parent.width
            leftPadding: 16
            rightPadding: 16
            topPadding: 8 + halfLeading
            wrapMode: Text.Wrap
            text: L10n.tr.named("settings.cookieImportDescription", {appName: L10n.tr.appName})
            color: Theme.roles.textMuted
            textStyle: Theme.type.bodySmall
        }
        SettingsRow {
            objectName: "cookie_browser_setting"
            icon: "cookie"
            title: L10n.tr.text("settings.cookieImportBrowser")
            SettingsInlineDropdown {
                objectName: "cookie_browser_dropdown"
                tooltip: L10n.tr.text("settings.cookieImportBrowser")
                items: section.choices.values
                labels: section.choices.labels
                value: section.chosen
                onChanged: value => section.page.chooseCookieBrowser(value)
            }
        }
        AppText {
            objectName: "cookie_browser_none_found"
            visible: section.choices.values.length === 1
            leftPadding: 16
            bottomPadding: 8 - halfLeading
            text: L10n.tr.text("settings.cookieImportNoBrowsers")
            color: Theme.roles.danger
            textStyle: Theme.type.bodySmall
        }
        Row {
            objectName: "cookie_browser_active"
            visible: section.chosen.length > 0
            leftPadding: 16
            bottomPadding: 8
            spacing: 6
            AppIcon {
                name: "check"
                size: 16
                color: Theme.roles.success
            }
            AppText {
                text: L10n.tr.named("settings.cookieImportActive", {browser: section.chosenLabel})
                color: Theme.roles.success
                textStyle: Theme.type.bodySmall
            }
        }
    }

    SettingsCard {
        width: section.width
        title: L10n.tr.text("extractionCache.title")
        AppText {
            width: parent.width
            leftPadding: 16
            rightPadding: 16
            topPadding: 8 + halfLeading
            wrapMode: Text.Wrap
            text: L10n.tr.text("extractionCache.description")
            color: Theme.roles.textMuted
            textStyle: Theme.type.bodySmall
        }
        SettingsRow {
            icon: "storage"
            title: L10n.tr.text("extractionCache.cacheSize")
            Text {
                objectName: "extraction_cache_size"
                text: section.page.cacheSize
                font.family: Theme.fontFamily
                font.pixelSize: Theme.type.labelMedium.font.pixelSize
                color: Theme.roles.textSecondary
            }
        }
        SettingsRow {
            objectName: "extraction_cache_entries"
            icon: "folder"
            title: L10n.tr.named("extractionCache.entries", {count: section.page.cacheEntries})
        }
        Item {
            width: parent.width
            height: clearButton.height + 16
            SettingsDestructiveButton {
                id: clearButton
                objectName: "extraction_cache_clear"
                x: 16
                width: parent.width - 32
                iconName: "delete"
                enabled: section.page.cacheEntries > 0
                text: L10n.tr.text("extractionCache.clearCache")
                onClicked: section.page.clearCache()
            }
        }
    }
}
