import QtQuick
import Korvel.Library
import Korvel.Theme
import Korvel.Ui

// A collection inside the current node: a click selects it, a double
// click opens it; it takes media dragged from this screen's rows.
Rectangle {
    id: row
    required property LibraryScreenState state
    required property string collectionId
    required property string name
    required property int total
    readonly property bool selected: row.state.selectedFolderId === collectionId

    objectName: "library-folder-row-" + name
    height: 44
    color: drop.containsDrag ? Theme.withAlpha(Theme.roles.accent, 0.16)
                             : selected ? Theme.roles.selectedBackground : "transparent"
    Accessible.role: Accessible.ListItem
    Accessible.name: name

    MouseArea {
        anchors.fill: parent
        onClicked: row.state.selectFolder(row.collectionId)
        onDoubleClicked: row.state.selectCollection(row.collectionId)
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        spacing: 12
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "folder"
            color: Theme.roles.accent
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, row.width - 160)
            text: row.name
            elide: Text.ElideRight
            color: row.selected ? Theme.roles.selectedForeground : Theme.roles.text
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: row.total > 0 ? String(row.total) : ""
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
    }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: [row.state.mediaMimeType]
        onEntered: drag => drag.accepted = drag.source instanceof LibraryMediaHandle && drag.source.state === row.state
        onDropped: drop => {
            if (!(drop.source instanceof LibraryMediaHandle) || drop.source.state !== row.state)
                return
            row.state.moveMedia(drop.source.draggedIds(), row.collectionId)
            drop.acceptProposedAction()
        }
    }
}
