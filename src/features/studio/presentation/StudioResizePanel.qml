import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Resize: a social frame size, the rest filled by blur, bars or a cut.
StudioPanelCard {
    id: panel
    objectName: "studio-resize-panel"
    required property StudioScreenController studio
    readonly property studioResizeView view: studio.resize

    AppText {
        objectName: "studio-resize-sizes"
        anchors.horizontalCenter: parent.horizontalCenter
        text: panel.view.sizes
        weight: Font.DemiBold
        color: Theme.roles.text
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.resize.madeFor")
        caption: L10n.tr.text(panel.view.targetCaptionKey)
        StudioChipFlow {
            width: parent.width
            choices: panel.view.targets
            onChosen: (value) => panel.studio.setResizeTarget(value)
        }
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.resize.fillWith")
        caption: L10n.tr.text(panel.view.fillCaptionKey)
        StudioSegmented {
            choices: panel.view.fills
            onChosen: (value) => panel.studio.setResizeFill(value)
        }
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text("studio.resize.action")
        onClicked: panel.studio.process()
    }
}
