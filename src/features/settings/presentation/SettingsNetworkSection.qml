import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// How downloads use the network: Wi-Fi only, adaptive segments, quiet
// hours, the proxy and its rotation, the geo bypass and three tuning values.
Column {
    id: section
    required property SettingsNotifier settings
    required property SettingsNetworkPage page
    readonly property settingsState values: settings.state
    width: parent ? parent.width : 0
    spacing: 16

    function flip(key: string, current: bool) {
        section.settings.setValue(key, !current)
    }
    // The key the time dialog writes when it gives a time.
    property string timeKey

    function pickTime(key: string, minute: int) {
        timeKey = key
        timeDialog.initialMinute = minute
        timeDialog.open()
    }

    SettingsSectionTitle {
        text: L10n.tr.text("settingsSection.networkProxy")
    }

    SettingsCard {
        width: section.width
        SettingsRow {
            objectName: "wifi_only_setting"
            icon: "wifi"
            title: L10n.tr.text("wifiOnly.title")
            subtitle: L10n.tr.text("wifiOnly.desc")
            tappable: true
            onTapped: section.flip("settings_wifi_only_mode", section.values.wifiOnlyMode)
            SettingsSwitch {
                checked: section.values.wifiOnlyMode
                onToggled: section.flip("settings_wifi_only_mode", section.values.wifiOnlyMode)
            }
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "adaptive_segments_setting"
            icon: "insights"
            title: L10n.tr.text("settingsNetwork.adaptiveSegments")
            subtitle: L10n.tr.text("settingsNetwork.adaptiveSegmentsDesc")
            tappable: true
            onTapped: section.flip("settings_adaptive_segments", section.values.adaptiveSegments)
            SettingsSwitch {
                checked: section.values.adaptiveSegments
                onToggled: section.flip("settings_adaptive_segments", section.values.adaptiveSegments)
            }
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "quiet_hours_setting"
            icon: "bedtime"
            title: L10n.tr.text("settingsNetwork.quietHours")
            subtitle: L10n.tr.text("settingsNetwork.quietHoursDesc")
            tappable: true
            onTapped: section.flip("settings_quiet_hours_enabled", section.values.quietHoursEnabled)
            SettingsSwitch {
                checked: section.values.quietHoursEnabled
                onToggled: section.flip("settings_quiet_hours_enabled", section.values.quietHoursEnabled)
            }
        }
        SettingsRowDivider { visible: section.values.quietHoursEnabled }
        SettingsRow {
            visible: section.values.quietHoursEnabled
            icon: "bedtime"
            title: L10n.tr.text("settingsNetwork.startTime")
            SettingsValueButton {
                objectName: "quiet_hours_start"
                label: section.page.timeText(section.values.quietHoursStart)
                onTapped: section.pickTime("settings_quiet_hours_start_minutes", section.values.quietHoursStart)
            }
        }
        SettingsRowDivider { visible: section.values.quietHoursEnabled }
        SettingsRow {
            visible: section.values.quietHoursEnabled
            icon: "light_mode"
            title: L10n.tr.text("settingsNetwork.endTime")
            SettingsValueButton {
                objectName: "quiet_hours_end"
                label: section.page.timeText(section.values.quietHoursEnd)
                onTapped: section.pickTime("settings_quiet_hours_end_minutes", section.values.quietHoursEnd)
            }
        }
        SettingsRowDivider { visible: section.values.quietHoursEnabled }
        SettingsRow {
            visible: section.values.quietHoursEnabled
            icon: "download"
            title: L10n.tr.text("settingsNetwork.bandwidthLimit")
            SettingsValueButton {
                objectName: "quiet_hours_bandwidth"
                label: section.values.quietHoursBandwidthKbps + " KB/s"
                onTapped: {
                    bandwidthDialog.initialLimit = section.values.quietHoursBandwidthKbps
                    bandwidthDialog.open()
                }
            }
        }
    }

    SettingsCard {
        width: section.width
        title: L10n.tr.text("settingsNetwork.cardProxy")
        SettingsRow {
            objectName: "proxy_setting"
            icon: "key"
            title: L10n.tr.text("settingsNetworkAdvanced.proxy")
            subtitle: section.page.proxyShown.length > 0 ? section.page.proxyShown
                                                         : L10n.tr.text("settingsNetworkAdvanced.notConfigured")
            tappable: true
            onTapped: proxyDialog.open()
            SettingsChevron {}
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "proxy_rotation_setting"
            icon: "autorenew"
            title: L10n.tr.text("settingsNetwork.proxyRotation")
            subtitle: section.values.proxyList.length === 0
                      ? L10n.tr.text("settingsNetwork.proxyRotationNone")
                      : L10n.tr.named("settingsNetwork.proxyRotationCount", {count: section.values.proxyList.length})
            tappable: true
            onTapped: rotationDialog.open()
            Row {
                spacing: 8
                Rectangle {
                    objectName: "proxy_rotation_count"
                    visible: section.values.proxyList.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(24, countText.implicitWidth + 14)
                    height: 22
                    radius: 11
                    color: Theme.roles.accent
                    Text {
                        id: countText
                        anchors.centerIn: parent
                        text: section.values.proxyList.length
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: Theme.roles.onAccent
                    }
                }
                SettingsChevron {
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }
    }

    SettingsCard {
        width: section.width
        visible: section.page.offersGeoBypass
        title: L10n.tr.text("settingsNetwork.cardGeoBypass")
        SettingsRow {
            objectName: "geo_bypass_setting"
            icon: "public"
            title: L10n.tr.text("settingsNetworkAdvanced.geoBypass")
            subtitle: L10n.tr.text("settingsNetworkAdvanced.geoBypassDesc")
            tappable: true
            onTapped: section.flip("settings_geo_bypass", section.values.geoBypass)
            SettingsSwitch {
                checked: section.values.geoBypass
                onToggled: section.flip("settings_geo_bypass", section.values.geoBypass)
            }
        }
        SettingsRowDivider { visible: section.values.geoBypass }
        SettingsRow {
            objectName: "geo_bypass_country_setting"
            visible: section.values.geoBypass
            icon: "flag"
            title: L10n.tr.text("settingsNetworkAdvanced.geoBypassCountry")
            subtitle: section.values.geoBypassCountry.length > 0 ? section.values.geoBypassCountry
                                                                 : L10n.tr.text("settingsNetworkAdvanced.autoDetect")
            tappable: true
            onTapped: {
                countryDialog.current = section.values.geoBypassCountry
                countryDialog.open()
            }
            SettingsChevron {}
        }
    }

    SettingsCard {
        width: section.width
        title: L10n.tr.text("advancedOptions.networkTuningTitle")
        SettingsSliderRow {
            objectName: "socket_timeout_setting"
            icon: "timer"
            title: L10n.tr.text("advancedOptions.socketTimeout")
            subtitle: L10n.tr.text("advancedOptions.socketTimeoutDesc")
            valueLabel: L10n.tr.named("advancedOptions.socketTimeoutValue", {value: section.values.socketTimeout})
            value: section.values.socketTimeout
            min: 10
            max: 120
            divisions: 11
            onReleased: value => section.settings.setValue("settings_socket_timeout", value)
        }
        SettingsRowDivider {}
        SettingsSliderRow {
            objectName: "max_retries_setting"
            icon: "refresh"
            title: L10n.tr.text("advancedOptions.maxRetries")
            subtitle: L10n.tr.text("advancedOptions.maxRetriesDesc")
            valueLabel: String(section.values.maxRetries)
            value: section.values.maxRetries
            min: 1
            max: 10
            divisions: 9
            onReleased: value => section.settings.setValue("settings_max_retries", value)
        }
        SettingsRowDivider {}
        SettingsSliderRow {
            objectName: "http_chunk_size_setting"
            icon: "storage"
            title: L10n.tr.text("advancedOptions.httpChunkSize")
            subtitle: L10n.tr.text("advancedOptions.httpChunkSizeDesc")
            valueLabel: L10n.tr.named("advancedOptions.httpChunkSizeValue", {value: section.values.httpChunkSizeMb})
            value: section.values.httpChunkSizeMb
            min: 1
            max: 50
            divisions: 49
            onReleased: value => section.settings.setValue("settings_http_chunk_size_mb", value)
        }
    }

    SettingsTimeOfDayDialog {
        id: timeDialog
        page: section.page
        title: L10n.tr.text(section.timeKey === "settings_quiet_hours_end_minutes" ? "settingsNetwork.endTime"
                                                                                  : "settingsNetwork.startTime")
        onChosen: minuteOfDay => section.settings.setValue(section.timeKey, minuteOfDay)
    }
    SettingsBandwidthDialog {
        id: bandwidthDialog
        page: section.page
        onChosen: limit => section.settings.setValue("settings_quiet_hours_bandwidth_kbps", limit)
    }
    SettingsProxyDialog {
        id: proxyDialog
        page: section.page
    }
    SettingsProxyListDialog {
        id: rotationDialog
        page: section.page
    }
    SettingsCountryDialog {
        id: countryDialog
        page: section.page
    }
}
