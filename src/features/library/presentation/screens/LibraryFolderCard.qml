import QtQuick
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// A collection inside the current node as a grid card: a click selects
// it, a double click or Enter opens it.
Rectangle {
    id: card
    required property LibraryScreenState state
    required property string collectionId
    required property string name
    required property int total
    readonly property bool selected: card.state.selectedFolderId === collectionId

    objectName: "library-folder-card-" + name
    radius: 8
    color: selected ? Theme.withAlpha(Theme.roles.selectedBackground, 0.72) : mouse.containsMouse ? Theme.roles.surface2
                                                                                                : Theme.roles.surface1
    border.width: 1
    border.color: Theme.roles.border
    Accessible.role: Accessible.ListItem
    Accessible.name: name
    activeFocusOnTab: true
    Keys.onReturnPressed: card.state.selectCollection(card.collectionId)
    Keys.onEnterPressed: card.state.selectCollection(card.collectionId)

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onPressed: card.forceActiveFocus()
        onClicked: card.state.selectFolder(card.collectionId)
        onDoubleClicked: card.state.selectCollection(card.collectionId)
    }

    AppIcon {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 16
        name: "folder"
        size: 32
        color: Theme.roles.accent
    }

    Column {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        AppText {
            width: parent.width
            text: card.name
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            weight: Font.Medium
            color: card.selected ? Theme.roles.selectedForeground : Theme.roles.text
        }
        AppText {
            width: parent.width
            text: L10n.tr.plural("libraryExplorer.itemCount", card.total, {count: card.total})
            wrapMode: Text.NoWrap
            elide: Text.ElideRight
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
    }
}
