import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Denoise: a filter method and its strength; the AI method needs its engine.
StudioPanelCard {
    id: panel
    objectName: "studio-denoise-panel"
    required property StudioScreenController studio

    StudioConfigRow {
        label: L10n.tr.text("studio.denoise.method")
        caption: panel.studio.denoise.caption
        StudioSegmented {
            choices: panel.studio.denoise.methods
            onChosen: (value) => panel.studio.setDenoiseMethod(value)
        }
    }
    Rectangle {
        objectName: "studio-max-engine"
        visible: panel.studio.denoise.max && !panel.studio.denoise.engineReady
        width: parent.width
        height: engine.implicitHeight + 24
        radius: 10
        color: Theme.withAlpha(Theme.roles.accent, 0.08)
        Row {
            id: engine
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10
            AppIcon {
                name: "auto_awesome"
                color: Theme.roles.accent
            }
            Column {
                width: parent.width - 34
                spacing: 2
                AppText {
                    text: L10n.tr.text("studio.maxEngine.title")
                    weight: Font.DemiBold
                    color: Theme.roles.text
                }
                StudioCaption {
                    text: L10n.tr.text("studio.maxEngine.body")
                }
            }
        }
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.denoise.strength")
        caption: panel.studio.denoise.max ? L10n.tr.text("studio.denoise.maxStrengthHint") : ""
        StudioSegmented {
            choices: panel.studio.denoise.strengths
            onChosen: (value) => panel.studio.setDenoiseStrength(value)
        }
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text("studio.denoise.action")
        enabled: !panel.studio.denoise.max || panel.studio.denoise.engineReady
        onClicked: panel.studio.process()
    }
}
