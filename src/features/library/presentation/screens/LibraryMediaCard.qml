import QtQuick
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One media item of the page as a grid card: its picture above the title
// and file actions, then its size, or that its file is missing.
Rectangle {
    id: card
    required property LibraryScreenState state
    required property string mediaId
    required property string title
    required property string fileName
    required property string kind
    required property string sizeText
    required property string thumbnail
    required property bool available
    required property bool selected

    objectName: "library-media-card-" + fileName
    radius: 8
    opacity: handle.dragging ? 0.45 : 1
    color: selected ? Theme.withAlpha(Theme.roles.accent, 0.16) : handle.hovered ? Theme.roles.surface2 : Theme.roles.surface1
    border.width: 1
    border.color: Theme.roles.border
    Accessible.role: Accessible.ListItem
    Accessible.name: title

    LibraryMediaHandle {
        id: handle
        anchors.fill: parent
        state: card.state
        mediaId: card.mediaId
        selected: card.selected
    }

    KeyboardFocusRing {
        anchors.fill: parent
        target: handle
        borderRadius: Theme.brandId === "korvel" ? 3 : 12
    }

    Rectangle {
        id: picture
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: titleLine.top
        anchors.margins: 8
        anchors.bottomMargin: 4
        radius: 4
        color: Theme.roles.surface3
        AppIcon {
            anchors.centerIn: parent
            visible: card.thumbnail.length === 0
            name: card.kind === "audio" ? "music_note" : card.kind === "image" ? "image" : "movie"
            size: 22
        }
        AppCachedImage {
            anchors.fill: parent
            visible: card.thumbnail.length > 0
            url: card.thumbnail
            identity: card.mediaId
            borderRadius: 4
            errorView: Component {
                AppIcon {
                    name: "movie"
                    size: 22
                }
            }
        }
    }

    Item {
        id: titleLine
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: sizeLine.top
        anchors.leftMargin: 8
        anchors.rightMargin: 4
        height: 32
        AppText {
            anchors.left: parent.left
            anchors.right: actions.left
            anchors.verticalCenter: parent.verticalCenter
            text: card.title
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            color: Theme.roles.text
        }
        AppIconButton {
            id: actions
            objectName: "library-media-actions-" + card.fileName
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "more"
            Accessible.name: L10n.tr.text("libraryExplorer.fileActions")
            onClicked: handle.showMenuBelow(actions)
        }
    }

    AppText {
        id: sizeLine
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        text: card.available ? card.sizeText : L10n.tr.text("libraryExplorer.missing")
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        elide: Text.ElideRight
        textStyle: Theme.type.bodySmall
        color: card.available ? Theme.roles.textMuted : Theme.roles.danger
    }
}
