import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Loop and reverse: the input played several times, or backwards.
StudioPanelCard {
    id: panel
    objectName: "studio-loop-panel"
    required property StudioScreenController studio

    StudioInputPreview {
        studio: panel.studio
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.modeLabel")
        StudioSegmented {
            choices: panel.studio.loop.modes
            onChosen: (value) => panel.studio.setLoopMode(value)
        }
    }
    StudioConfigRow {
        visible: !panel.studio.loop.reverse
        label: L10n.tr.text("studio.loop.repeat")
        StudioChipFlow {
            width: parent.width
            choices: panel.studio.loop.times
            onChosen: (value) => panel.studio.setLoopTimes(value)
        }
    }
    StudioCaption {
        text: panel.studio.loop.caption
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text(panel.studio.loop.actionKey)
        onClicked: panel.studio.process()
    }
}
