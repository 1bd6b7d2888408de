import QtQuick
import Korvel.Library
import Korvel.Theme
import Korvel.Ui

// One media item of the page: its kind, title, file name and change time.
// Dragging it takes the selection along when it is part of it.
Rectangle {
    id: row
    required property LibraryScreenState state
    required property string mediaId
    required property string title
    required property string fileName
    required property string kind
    required property string modified
    required property bool available
    required property bool selected

    function draggedIds(): list<string> {
        return row.selected ? row.state.selectedIds() : [row.mediaId]
    }

    objectName: "library-media-row-" + fileName
    height: 52
    color: selected ? Theme.roles.selectedBackground : mouse.containsMouse ? Theme.roles.surface1 : "transparent"
    Accessible.role: Accessible.ListItem
    Accessible.name: title

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        drag.target: ghost
        onPressed: mouseEvent => {
            if (!row.selected || (mouseEvent.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)))
                row.state.selectItem(row.mediaId, mouseEvent.modifiers & Qt.ControlModifier,
                                     mouseEvent.modifiers & Qt.ShiftModifier)
        }
        onReleased: {
            if (ghost.Drag.active)
                ghost.Drag.drop()
            ghost.x = 0
            ghost.y = 0
        }
    }

    // What moves under the pointer while the row is dragged; the drop
    // areas read the row it comes from.
    Item {
        id: ghost
        width: row.width
        height: row.height
        Drag.active: mouse.drag.active
        Drag.source: row
        Drag.keys: [row.state.mediaMimeType]
        Drag.hotSpot.x: mouse.mouseX - ghost.x
        Drag.hotSpot.y: mouse.mouseY - ghost.y
    }

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        spacing: 12
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: row.kind === "audio" ? "music_note" : row.kind === "image" ? "image" : "video_file"
            color: row.available ? Theme.roles.textSecondary : Theme.roles.danger
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, row.width - 220)
            AppText {
                width: parent.width
                text: row.title
                elide: Text.ElideRight
                color: row.selected ? Theme.roles.selectedForeground : Theme.roles.text
            }
            AppText {
                width: parent.width
                text: row.fileName
                elide: Text.ElideMiddle
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textMuted
            }
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            text: row.modified
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textSecondary
        }
    }
}
