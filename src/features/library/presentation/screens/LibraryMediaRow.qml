import QtQuick
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One media item of the page as a table row: its kind, title, file name
// and change time, and its file actions.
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

    objectName: "library-media-row-" + fileName
    height: 52
    opacity: handle.dragging ? 0.45 : 1
    color: selected ? Theme.roles.selectedBackground : handle.hovered ? Theme.roles.surface1 : "transparent"
    Accessible.role: Accessible.ListItem
    Accessible.name: title

    LibraryMediaHandle {
        id: handle
        anchors.fill: parent
        state: row.state
        mediaId: row.mediaId
        selected: row.selected
    }

    KeyboardFocusRing {
        anchors.fill: parent
        target: handle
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
            width: Math.max(0, row.width - 260)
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

    AppIconButton {
        id: actions
        objectName: "library-media-actions-" + row.fileName
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 8
        iconName: "more"
        Accessible.name: L10n.tr.text("libraryExplorer.fileActions")
        onClicked: handle.showMenuBelow(actions)
        AppToolTip {
            visible: actions.hovered
            text: L10n.tr.text("libraryExplorer.fileActions")
        }
    }
}
