import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Speed: a factor for sound and picture together.
StudioPanelCard {
    id: panel
    objectName: "studio-speed-panel"
    required property StudioScreenController studio

    StudioInputPreview {
        studio: panel.studio
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.speed.playbackSpeed")
        StudioChipFlow {
            width: parent.width
            choices: panel.studio.speed.factors
            onChosen: (value) => panel.studio.setSpeed(value)
        }
    }
    StudioCaption {
        text: panel.studio.speed.caption
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text("studio.speed.action")
        onClicked: panel.studio.process()
    }
}
