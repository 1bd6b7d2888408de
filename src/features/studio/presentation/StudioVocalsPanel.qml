import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Vocals: the centre of a stereo mix removed, the bass kept if wished.
StudioPanelCard {
    id: panel
    objectName: "studio-vocals-panel"
    required property StudioScreenController studio

    StudioCaption {
        text: L10n.tr.text("studio.vocals.caption")
    }
    StudioToggleRow {
        title: L10n.tr.text("studio.vocals.preserveBass")
        subtitle: L10n.tr.text("studio.vocals.preserveBassHint")
        checked: panel.studio.vocalsPreserveBass
        onToggled: (on) => panel.studio.vocalsPreserveBass = on
    }
    Row {
        width: parent.width
        spacing: 8
        AppIcon {
            name: "auto_awesome"
            color: Theme.roles.accent
        }
        StudioCaption {
            width: parent.width - 32
            text: L10n.tr.text("studio.vocals.aiComing")
        }
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text("studio.vocals.action")
        onClicked: panel.studio.process()
    }
}
