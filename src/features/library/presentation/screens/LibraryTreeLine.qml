import QtQuick
import Korvel.Library
import Korvel.Theme
import Korvel.Ui

// One line of the collections tree: its chevron, name and subtree total.
Rectangle {
    id: line
    required property LibraryScreenState state
    required property string collectionId
    required property string name
    required property int depth
    required property int total
    required property bool hasChildren
    required property bool expanded
    readonly property bool isRoot: depth === 0
    // Clicked: the pane takes the keys for it.
    signal chosen()
    readonly property bool selected: isRoot ? line.state.explorer.systemNode === 0
                                            : line.state.explorer.selectedCollectionId === collectionId

    objectName: "library-tree-line-" + name
    height: 36
    color: drop.containsDrag ? Theme.withAlpha(Theme.roles.accent, 0.16)
                             : selected ? Theme.roles.selectedBackground : "transparent"
    Accessible.role: Accessible.TreeItem
    Accessible.name: name

    MouseArea {
        anchors.fill: parent
        onClicked: {
            line.state.selectCollection(line.collectionId)
            line.chosen()
        }
        onDoubleClicked: if (line.hasChildren) line.state.toggleExpanded(line.collectionId)
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 8 + line.depth * 16
        spacing: 4
        AppIconButton {
            width: 24
            height: 24
            iconSize: 18
            iconName: line.expanded ? "expand_more" : "chevron_right"
            opacity: line.hasChildren ? 1 : 0
            enabled: line.hasChildren
            onClicked: line.state.toggleExpanded(line.collectionId)
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: line.isRoot ? "storage" : line.expanded ? "folder_open" : "folder"
            color: line.selected ? Theme.roles.selectedForeground : Theme.roles.textSecondary
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: line.name
            width: Math.max(0, line.width - 120 - line.depth * 16)
            elide: Text.ElideRight
            color: line.selected ? Theme.roles.selectedForeground : Theme.roles.text
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: line.total > 0 ? String(line.total) : ""
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
    }

    // Only drags that start on this screen's rows are taken.
    DropArea {
        id: drop
        anchors.fill: parent
        keys: [line.state.mediaMimeType]
        onEntered: drag => drag.accepted = drag.source instanceof LibraryMediaHandle && drag.source.state === line.state
        onDropped: drop => {
            if (!(drop.source instanceof LibraryMediaHandle) || drop.source.state !== line.state)
                return
            line.state.moveMedia(drop.source.draggedIds(), line.collectionId)
            drop.acceptProposedAction()
        }
    }
}
