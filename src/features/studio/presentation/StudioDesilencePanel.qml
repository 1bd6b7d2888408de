import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Silence removal: a level, a scan to preview what goes, and the run.
StudioPanelCard {
    id: panel
    objectName: "studio-desilence-panel"
    required property StudioScreenController studio
    readonly property studioDesilenceView desilence: studio.desilence

    StudioConfigRow {
        label: L10n.tr.text("studio.desilence.aggressiveness")
        StudioSegmented {
            choices: panel.desilence.levels
            onChosen: (value) => panel.studio.setSilenceLevel(value)
        }
    }
    StudioCaption {
        text: L10n.tr.text(panel.desilence.captionKey)
    }
    AppButton {
        objectName: "studio-desilence-scan"
        visible: !panel.desilence.held
        variant: "outlined"
        cornerRadius: height / 2
        enabled: !panel.desilence.scanning
        iconName: panel.desilence.scanning ? "" : "content_cut"
        text: L10n.tr.text(panel.desilence.scanning ? "studio.desilence.scanning" : "studio.desilence.previewCuts")
        onClicked: panel.studio.scanSilence()
        AppBusyIndicator {
            visible: panel.desilence.scanning
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: 15
            height: 15
        }
    }
    Column {
        visible: panel.desilence.held
        width: parent.width
        spacing: 10
        Row {
            width: parent.width
            AppText {
                width: parent.width - result.width
                text: L10n.tr.text("studio.desilence.preview")
                weight: Font.DemiBold
                color: Theme.roles.textSecondary
            }
            AppText {
                id: result
                objectName: "studio-desilence-summary"
                text: panel.desilence.summary.length > 0 ? panel.desilence.summary
                                                         : L10n.tr.text("studio.desilence.noSilence")
                weight: panel.desilence.summary.length > 0 ? 600 : Font.Normal
                color: panel.desilence.summary.length > 0 ? Theme.roles.accent : Theme.roles.textMuted
            }
        }
        StudioSilenceTimeline {
            width: parent.width
            durationMs: panel.desilence.durationMs
            silences: panel.desilence.silences
        }
        Row {
            width: parent.width
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 9
                height: 9
                radius: 2
                color: Theme.roles.accent
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.text("studio.desilence.legendKept")
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textSecondary
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 9
                height: 9
                radius: 2
                color: Theme.withAlpha(Theme.roles.outline, 0.6)
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.text("studio.desilence.legendRemoved")
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textSecondary
            }
        }
        AppButton {
            objectName: "studio-desilence-rescan"
            variant: "text"
            enabled: !panel.desilence.scanning
            text: L10n.tr.text("studio.desilence.rescan")
            onClicked: panel.studio.scanSilence()
        }
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        enabled: panel.desilence.runEnabled && !panel.desilence.scanning
        busy: panel.desilence.scanning
        text: busy ? L10n.tr.text("studio.analyzing") : L10n.tr.text("studio.desilence.action")
        onClicked: panel.studio.process()
    }
}
