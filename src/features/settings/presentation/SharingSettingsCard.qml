import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// What the application sends its maker: crash reports and usage statistics.
SettingsCard {
    id: card
    required property TelemetrySwitchesNotifier switches
    readonly property telemetrySwitches values: switches.state
    title: L10n.tr.named("signals.sends.title", {appName: L10n.tr.appName})

    SettingsRow {
        objectName: "sharing_crash_reports"
        icon: "error_outline"
        title: L10n.tr.text("signals.sends.crashReports")
        subtitle: L10n.tr.text("signals.sends.crashReportsSub")
        subtitleMaxLines: 3
        tappable: true
        onTapped: card.switches.changeCrashReports(!card.values.crashReports)
        SettingsSwitch {
            checked: card.values.crashReports
            onToggled: value => card.switches.changeCrashReports(value)
        }
    }
    SettingsRow {
        objectName: "sharing_usage"
        icon: "equalizer"
        title: L10n.tr.text("signals.sends.usage")
        subtitle: L10n.tr.text("signals.sends.usageSub")
        subtitleMaxLines: 3
        tappable: true
        onTapped: card.switches.changeUsage(!card.values.usage)
        SettingsSwitch {
            checked: card.values.usage
            onToggled: value => card.switches.changeUsage(value)
        }
    }
}
