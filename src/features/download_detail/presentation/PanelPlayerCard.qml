import QtQuick
import QtQuick.Layouts
import Korvel.DownloadDetail
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The card the embedded player shows when it cannot play here: why, the
// file's name and what can be done instead.
ColumnLayout {
    id: card
    objectName: "right_panel_player_card"
    required property PanelPlayerModel model
    spacing: 10

    readonly property int view: model.view
    readonly property string owner: model.ownerKind
    readonly property string icon: {
        switch (view) {
        case PanelPlayerModel.Error: return "error"
        case PanelPlayerModel.Unsupported: return "help"
        case PanelPlayerModel.ImageMissing: return "broken_image"
        default: return owner === "miniPlayer" ? "minimize" : owner === "pictureInPicture" ? "image" : "open_in_full"
        }
    }
    readonly property color iconColor: view === PanelPlayerModel.Error || view === PanelPlayerModel.ImageMissing
                                       ? Theme.roles.danger
                                       : view === PanelPlayerModel.Unsupported ? Theme.roles.textMuted : Theme.roles.info
    readonly property string title: {
        switch (view) {
        case PanelPlayerModel.Error: return L10n.tr.text("rightPanel.noEmbedTitle")
        case PanelPlayerModel.Unsupported: return L10n.tr.text("rightPanel.unsupportedTitle")
        case PanelPlayerModel.ImageMissing: return L10n.tr.text("rightPanel.imageFileMissingTitle")
        default: return L10n.tr.text(owner === "miniPlayer" ? "player.openMiniPlayer"
                                     : owner === "pictureInPicture" ? "player.pictureInPicture"
                                     : "rightPanel.actionFullscreen")
        }
    }

    AppCachedImage {
        Layout.fillWidth: true
        Layout.preferredHeight: width * 9 / 16
        visible: card.model.thumbnailUrl.length > 0
        url: card.model.thumbnailUrl
        fallbackUrl: card.model.fallbackThumbnailUrl
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        AppIcon {
            name: card.icon
            size: 20
            color: card.iconColor
        }
        AppText {
            objectName: "right_panel_player_card_title"
            Layout.fillWidth: true
            text: card.title
            weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
    }
    AppText {
        Layout.fillWidth: true
        text: card.view === PanelPlayerModel.Error ? L10n.tr.text("rightPanel.noEmbedSubtitle") : card.model.fileName
        textFormat: Text.PlainText
        color: Theme.roles.textMuted
        wrapMode: Text.Wrap
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        visible: card.view === PanelPlayerModel.Error || card.view === PanelPlayerModel.Unsupported
        AppButton {
            objectName: "right_panel_player_retry"
            visible: card.view === PanelPlayerModel.Error
            iconName: "refresh"
            text: L10n.tr.text("common.retry")
            onClicked: card.model.retry()
        }
        AppButton {
            visible: card.view === PanelPlayerModel.Error
            variant: "outlined"
            iconName: "open_in_full"
            text: L10n.tr.text("rightPanel.actionFullscreen")
            onClicked: card.model.openFullPlayerForFile()
        }
        AppButton {
            visible: card.view === PanelPlayerModel.Unsupported
            variant: "outlined"
            iconName: "folder_open"
            text: L10n.tr.text("contextMenu.showInFolder")
            onClicked: card.model.revealFile()
        }
    }
}
