import QtQuick
import QtQuick.Layouts
import Korvel.DownloadDetail
import Korvel.Theme
import Korvel.Ui

// The card of a status body: the thumbnail, the status icon and title, the
// explanation, the bar and the commands.
ColumnLayout {
    id: card
    required property DetailCardModel model
    spacing: 10

    readonly property color iconColor: {
        switch (model.iconRole) {
        case "active": return Theme.tone.statusActive
        case "processing": return "#7C3AED"
        case "error": return Theme.roles.danger
        default: return Theme.roles.textMuted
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
            name: card.model.icon
            size: 20
            color: card.iconColor
        }
        AppText {
            objectName: "right_panel_status_title"
            Layout.fillWidth: true
            text: card.model.cardTitle
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
    }
    AppText {
        Layout.fillWidth: true
        visible: text.length > 0
        text: card.model.subtitle
        textFormat: Text.PlainText
        // At the start of the line in either direction, whatever the text's script.
        horizontalAlignment: Text.AlignLeft
        color: Theme.roles.textMuted
        wrapMode: Text.Wrap
    }
    AppProgressBar {
        Layout.fillWidth: true
        Layout.preferredHeight: 4
        visible: card.model.hasProgress || card.model.indeterminate
        indeterminate: !card.model.hasProgress
        value: card.model.progress
        barColor: Theme.tone.statusActive
        trackColor: Theme.withAlpha(Theme.roles.text, 0.06)
    }
    Flow {
        Layout.fillWidth: true
        visible: card.model.actions.length > 0
        spacing: 8
        // Delegates reach the card by id: the linter cannot follow an id into
        // a delegate, and binding it (ComponentBehavior: Bound) keeps Qt 6.4's
        // Repeater from creating it.
        // qmllint disable unqualified
        Repeater {
            model: card.model.actions
            delegate: DetailActionButton {
                id: actionButton
                required property detailCardButton modelData
                required property int index
                entry: modelData
                onClicked: card.model.trigger(actionButton.index, card)
            }
        }
        // qmllint enable unqualified
    }
}
