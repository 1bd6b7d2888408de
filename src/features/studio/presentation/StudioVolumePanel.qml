import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Volume: normalise to a loudness, change by a gain, or mute a video.
StudioPanelCard {
    id: panel
    objectName: "studio-volume-panel"
    required property StudioScreenController studio
    readonly property studioVolumeView view: studio.volume

    StudioConfigRow {
        label: L10n.tr.text("studio.modeLabel")
        StudioSegmented {
            choices: panel.view.modes
            onChosen: (value) => panel.studio.setVolumeMode(value)
        }
    }
    StudioConfigRow {
        visible: panel.view.mode === "normalize"
        label: L10n.tr.text("studio.volume.targetLoudness")
        caption: L10n.tr.text(panel.view.targetCaptionKey)
        StudioSegmented {
            choices: panel.view.targets
            onChosen: (value) => panel.studio.setVolumeTarget(value)
        }
    }
    Rectangle {
        visible: panel.view.mode === "normalize"
        width: parent.width
        height: loudness.implicitHeight + 2 * inset
        radius: 10
        color: panel.view.measured ? Theme.withAlpha(Theme.roles.accent, 0.08) : "transparent"
        // Unmeasured, the button stands on the panel's own edge.
        readonly property real inset: panel.view.measured ? 12 : 0
        Column {
            id: loudness
            x: parent.inset
            y: parent.inset
            width: parent.width - 2 * parent.inset
            spacing: 6
            AppButton {
                objectName: "studio-loudness-analyze"
                visible: !panel.view.measured
                variant: "outlined"
                iconName: panel.view.analyzing ? "" : "graphic_eq"
                text: L10n.tr.text(panel.view.analyzing ? "studio.analyzing" : "studio.loudness.analyze")
                enabled: !panel.view.analyzing
                onClicked: panel.studio.analyzeLoudness()
            }
            AppText {
                objectName: "studio-loudness-current"
                visible: panel.view.measured
                width: parent.width
                wrapMode: Text.Wrap
                text: panel.view.currentText
                weight: Font.DemiBold
                color: Theme.roles.text
            }
            StudioCaption {
                visible: panel.view.measured
                text: panel.view.effectText
            }
            AppButton {
                visible: panel.view.measured
                variant: "text"
                text: panel.view.analyzing ? "…" : L10n.tr.text("studio.loudness.redo")
                enabled: !panel.view.analyzing
                onClicked: panel.studio.analyzeLoudness()
            }
        }
    }
    Column {
        visible: panel.view.mode === "adjust"
        width: parent.width
        spacing: 8
        Row {
            width: parent.width
            AppText {
                width: parent.width - gain.width
                text: L10n.tr.text("studio.volume.volume")
                weight: Font.DemiBold
                color: Theme.roles.textSecondary
            }
            AppText {
                id: gain
                objectName: "studio-volume-gain"
                text: panel.view.gainText
                weight: Font.Bold
                color: Theme.roles.text
            }
        }
        AppSlider {
            width: parent.width
            from: -20
            to: 20
            stepSize: 0.5
            snapMode: AppSlider.SnapAlways
            value: panel.view.db
            onMoved: panel.studio.setVolumeDb(value)
        }
        StudioCaption {
            text: L10n.tr.text(panel.view.gainCaptionKey)
        }
    }
    StudioCaption {
        visible: panel.view.mode === "mute"
        text: L10n.tr.text("studio.volume.captionMute")
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text(panel.view.actionKey)
        onClicked: panel.studio.process()
    }
}
