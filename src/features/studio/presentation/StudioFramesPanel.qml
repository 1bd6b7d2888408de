import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Frames: one still, or a still every few seconds.
StudioPanelCard {
    id: panel
    objectName: "studio-frames-panel"
    required property StudioScreenController studio

    StudioInputPreview {
        studio: panel.studio
        isVideo: true
        onPositionReported: (ms) => panel.studio.setFramesAt(ms)
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.modeLabel")
        caption: L10n.tr.text(panel.studio.frames.captionKey)
        StudioSegmented {
            choices: panel.studio.frames.modes
            onChosen: (value) => panel.studio.setFramesMode(value)
        }
    }
    StudioConfigRow {
        visible: panel.studio.frames.interval
        label: L10n.tr.text("studio.frames.every")
        StudioChipFlow {
            width: parent.width
            choices: panel.studio.frames.every
            onChosen: (value) => panel.studio.setFramesEvery(value)
        }
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.frames.imageFormat")
        StudioChipFlow {
            width: parent.width
            choices: panel.studio.frames.formats
            onChosen: (value) => panel.studio.setFramesImageExt(value)
        }
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text(panel.studio.frames.actionKey)
        onClicked: panel.studio.process()
    }
}
