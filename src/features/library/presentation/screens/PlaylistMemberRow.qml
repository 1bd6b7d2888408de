import QtQuick
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One member of the open playlist. A drag from its handle, while the list
// can be reordered, moves it to the row it is released over.
Rectangle {
    id: row
    required property PlaylistWorkspaceState state
    required property int index
    required property string mediaItemId
    required property int number
    required property string title
    required property string subtitle
    required property string duration
    required property string availability
    required property bool playable
    required property string thumbnail
    required property bool selected
    // The row a drag of this row's handle is over, -1 when none.
    signal dragOver(int target)
    signal dropped(int target)

    objectName: "playlist_detail_item_" + mediaItemId
    height: 64
    color: selected ? Qt.alpha(Theme.roles.accent, 0.08) : "transparent"

    function rowAt(handleY: real): int {
        const list = ListView.view
        const point = handle.mapToItem(list.contentItem, 0, handleY)
        return list.indexAt(0, point.y)
    }

    Row {
        anchors.fill: parent
        Item {
            width: 36
            height: parent.height
            AppIcon {
                id: handle
                anchors.centerIn: parent
                name: "drag"
                size: 18
                color: row.state.canReorder ? Theme.roles.textSecondary : Theme.roles.textMuted
            }
            MouseArea {
                id: handleMouse
                objectName: "playlist-drag-" + row.mediaItemId
                anchors.fill: parent
                enabled: row.state.canReorder
                hoverEnabled: true
                preventStealing: true
                cursorShape: row.state.canReorder ? Qt.SizeVerCursor : Qt.ArrowCursor
                onPositionChanged: mouse => {
                    if (pressed)
                        row.dragOver(row.rowAt(mouse.y))
                }
                onReleased: mouse => row.dropped(row.rowAt(mouse.y))
            }
            MouseArea {
                id: hintMouse
                anchors.fill: parent
                visible: !row.state.canReorder && row.state.reorderBlocked
                hoverEnabled: true
            }
            AppToolTip {
                visible: (handleMouse.containsMouse && !handleMouse.pressed) || hintMouse.containsMouse
                text: row.state.canReorder ? L10n.tr.text("playlistLibrary.dragToReorder")
                                           : L10n.tr.text("playlistLibrary.reorderHint")
            }
        }
        AppText {
            width: 34
            anchors.verticalCenter: parent.verticalCenter
            text: row.number
            color: Theme.roles.textSecondary
        }
        AppCheckBox {
            objectName: "playlist-select-" + row.mediaItemId
            width: 40
            anchors.verticalCenter: parent.verticalCenter
            checked: row.selected
            onToggled: row.state.toggleMember(row.mediaItemId)
        }
        Rectangle {
            width: 88
            height: 50
            radius: 4
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.roles.surface2
            clip: true
            AppIcon {
                anchors.centerIn: parent
                name: "movie"
                color: Theme.roles.textSecondary
                visible: thumb.status !== Image.Ready
            }
            Image {
                id: thumb
                anchors.fill: parent
                source: row.thumbnail
                fillMode: Image.PreserveAspectCrop
                asynchronous: true
                visible: row.thumbnail.length > 0 && status === Image.Ready
            }
        }
        Item {
            width: 8
            height: 1
        }
        Column {
            width: Math.max(0, row.width - 36 - 34 - 40 - 88 - 8 - 86 - 130 - 96)
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                width: parent.width
                text: row.title
                elide: Text.ElideRight
            }
            AppText {
                width: parent.width
                text: row.subtitle
                elide: Text.ElideRight
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textSecondary
            }
        }
        AppText {
            width: 86
            anchors.verticalCenter: parent.verticalCenter
            text: row.duration
        }
        Row {
            width: 130
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            AppIcon {
                visible: row.availability !== "available"
                name: "warning"
                size: 17
                color: Theme.roles.warning
            }
            AppText {
                width: row.availability === "available" ? 130 : 109
                elide: Text.ElideRight
                text: row.availability === "available" ? "\u2013"
                    : row.availability === "missing" ? L10n.tr.text("playlistLibrary.missingFile")
                    : L10n.tr.text("playlistLibrary.offlineStorage")
            }
        }
        PlaylistTipButton {
            objectName: "playlist-play-member-" + row.mediaItemId
            anchors.verticalCenter: parent.verticalCenter
            iconName: "play_arrow"
            tip: L10n.tr.text("libraryExplorer.play")
            enabled: row.playable
            onClicked: row.state.playMember(row.mediaItemId)
        }
        PlaylistTipButton {
            anchors.verticalCenter: parent.verticalCenter
            iconName: "more_vert"
            tip: L10n.tr.text("playlistLibrary.mediaActions")
            onClicked: memberMenu.popup()
            AppMenu {
                id: memberMenu
                AppMenuItem {
                    height: 48
                    text: L10n.tr.text("playlistLibrary.removeFromPlaylist")
                    onTriggered: row.state.removeMember(row.mediaItemId)
                }
            }
        }
    }
}
