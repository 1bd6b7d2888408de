import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// A tool whose panel is still to come: what it will do, and a run button that cannot be pressed.
StudioPanelCard {
    id: card
    objectName: "studio-placeholder"
    required property studioToolEntry tool
    Row {
        spacing: 8
        AppIcon {
            name: "schedule"
            color: Theme.roles.accent
        }
        AppText {
            text: L10n.tr.text("studio.comingSoon")
            color: Theme.roles.accent
            weight: Font.DemiBold
        }
    }
    StudioProcessButton {
        enabled: false
        text: L10n.tr.text(card.tool.nameKey)
    }
}
