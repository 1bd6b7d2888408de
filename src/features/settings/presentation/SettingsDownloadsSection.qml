import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// How many downloads run at once, how they start, clipboard pick-up,
// remuxing and the bandwidth limit.
Column {
    id: section
    required property SettingsNotifier settings
    required property SettingsQualityFallback qualityFallback
    // Null in a brand without library folders: the row stays out.
    required property PlaylistOrganizationSuggestions playlistSuggestions
    readonly property settingsState values: settings.state
    // A stored count outside 1..10 shows clamped and is not rewritten.
    readonly property int shownConcurrency: Math.min(10, Math.max(1, values.maxConcurrentDownloads))
    signal sortingRulesRequested()
    width: parent ? parent.width : 0
    spacing: 0

    function flip(key: string, current: bool) {
        section.settings.setValue(key, !current)
    }

    SettingsSectionTitle {
        text: L10n.tr.text("settingsSection.downloads")
    }
    Row {
        topPadding: 8
        bottomPadding: 8 + 16
        spacing: 8
        AppIcon {
            name: "info"
            size: 15
            color: Theme.roles.textSecondary
        }
        Text {
            width: section.width - 40
            text: L10n.tr.text("settings.defaultsNote")
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Medium
            lineHeight: 1.45
            color: Theme.roles.textSecondary
            wrapMode: Text.Wrap
        }
    }

    SettingsCard {
        width: section.width
        SettingsRow {
            icon: "speed"
            title: L10n.tr.text("settings.concurrentDownloads")
            subtitle: L10n.tr.named("settings.concurrentDownloadsSubtitle", {count: section.shownConcurrency})
            SettingsCompactStepper {
                objectName: "concurrent_downloads_stepper"
                value: section.shownConcurrency
                min: 1
                max: 10
                onChanged: value => section.settings.setValue("settings_max_concurrent_downloads", value)
            }
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "auto_start_setting"
            icon: "play_arrow"
            title: L10n.tr.text("settings.autoStartDownloads")
            subtitle: L10n.tr.text("settings.autoStartDownloadsSubtitle")
            tappable: true
            onTapped: section.flip("settings_auto_start_downloads", section.values.autoStartDownloads)
            SettingsSwitch {
                checked: section.values.autoStartDownloads
                onToggled: section.flip("settings_auto_start_downloads", section.values.autoStartDownloads)
            }
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "clipboard_setting"
            icon: "paste"
            title: L10n.tr.text("settings.autoClipboardDetection")
            subtitle: L10n.tr.text("settings.autoClipboardDetectionSubtitle")
            tappable: true
            onTapped: section.flip("settings_auto_clipboard_detection", section.values.autoClipboardDetection)
            SettingsSwitch {
                checked: section.values.autoClipboardDetection
                onToggled: section.flip("settings_auto_clipboard_detection", section.values.autoClipboardDetection)
            }
        }
        SettingsRowDivider {
            visible: suggestionsRow.visible
        }
        SettingsRow {
            id: suggestionsRow
            objectName: "playlist_organization_suggestions_setting"
            visible: section.playlistSuggestions !== null
            icon: "folder"
            title: L10n.tr.text("settingsDownloads.playlistOrganizationSuggestions")
            subtitle: L10n.tr.text("settingsDownloads.playlistOrganizationSuggestionsDescription")
            tappable: true
            onTapped: section.playlistSuggestions.flip()
            SettingsSwitch {
                checked: section.playlistSuggestions !== null && section.playlistSuggestions.on
                onToggled: value => section.playlistSuggestions.choose(value)
            }
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "quality_fallback_setting"
            icon: "low_priority"
            title: L10n.tr.text("qualityFallback.title")
            subtitle: L10n.tr.text("qualityFallback.description")
            tappable: true
            onTapped: section.qualityFallback.flip()
            SettingsSwitch {
                checked: section.qualityFallback.on
                onToggled: section.qualityFallback.flip()
            }
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "force_remux_setting"
            icon: "sync"
            title: L10n.tr.text("settingsFormatPreferences.forceRemux")
            subtitle: L10n.tr.named("settingsFormatPreferences.forceRemuxDesc",
                                    {format: section.values.containerFormatPreference})
            tappable: true
            onTapped: section.flip("settings_force_remux", section.values.forceRemux)
            SettingsSwitch {
                checked: section.values.forceRemux
                onToggled: section.flip("settings_force_remux", section.values.forceRemux)
            }
        }
        SettingsRowDivider {}
        SettingsBandwidthLimitTile {
            settings: section.settings
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "sorting_rules_link"
            icon: "low_priority"
            title: L10n.tr.text("sortingRules.title")
            subtitle: L10n.tr.text("sortingRules.hint")
            tappable: true
            onTapped: section.sortingRulesRequested()
            SettingsChevron {}
        }
    }
}
