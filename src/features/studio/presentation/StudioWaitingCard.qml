import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n

// The configure step before a file is chosen, or while it is read.
StudioPanelCard {
    id: card
    property bool reading: false
    Column {
        width: parent.width
        spacing: 6
        AppBusyIndicator {
            visible: card.reading
            anchors.horizontalCenter: parent.horizontalCenter
            width: 28
            height: 28
        }
        AppIcon {
            visible: !card.reading
            anchors.horizontalCenter: parent.horizontalCenter
            name: "tune"
            size: 28
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text(card.reading ? "studio.readingFile" : "studio.awaitUpload.title")
            weight: Font.DemiBold
            color: Theme.roles.text
        }
        AppText {
            visible: !card.reading
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.tr.text("studio.awaitUpload.subtitle")
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
    }
}
