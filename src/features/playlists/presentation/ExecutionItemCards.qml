import QtQuick
import Korvel.DownloadList
import Korvel.Playlists

// The download cards of one item, drawn as the downloads list draws them:
// a row card per download, or one grouped card for a TikTok post.
// The delegates reach the list by id; the bound form cannot host their components.
// qmllint disable unqualified
Column {
    id: cards
    required property DownloadListController controller
    required property ExecutionCardRows rows
    required property bool grouped
    required property DownloadContextMenu rowMenu
    required property CardMenu groupMenu

    Repeater {
        model: cards.rows
        delegate: Item {
            id: slot
            // The row's model object: a download's row or a group's card, by kind.
            required property var model
            required property int index
            readonly property int row: cards.rows.first + slot.index
            width: cards.width
            implicitHeight: loader.item ? (loader.item as Item).implicitHeight : 0

            Loader {
                id: loader
                width: parent.width
                sourceComponent: cards.grouped ? groupCard : rowCard
            }

            Component {
                id: rowCard
                DownloadRowCard {
                    objectName: "execution-download-" + slot.model.downloadId
                    entry: slot.model.row
                    selected: cards.controller.selectionCount >= 0 && cards.controller.isSelected(slot.model.downloadId)
                    selectionMode: cards.controller.selectionCount > 0
                    thumbnailWidth: cards.controller.thumbnailWidth
                    thumbnailHeight: cards.controller.thumbnailHeight
                    rowMinHeight: cards.controller.rowMinHeight
                    titleSize: cards.controller.titleSize
                    cornerRadius: cards.controller.listCornerRadius
                    onTapped: cards.controller.tap(slot.row, this)
                    onSelectionToggled: cards.controller.toggleSelection(slot.row)
                    onPrimaryPressed: cards.controller.primary(slot.row, this)
                    onOpenFolderPressed: cards.controller.openFolder(slot.row, this)
                    onOpenFromThumbnail: cards.controller.openFromThumbnail(slot.row, this)
                    onMenuRequested: (anchor, x, y) => cards.rowMenu.openFor(slot.row, anchor, x, y)
                    onStallRestartPressed: cards.controller.restartStalled(slot.row, this)
                    onStallKeepWaitingPressed: cards.controller.keepWaiting(slot.row)
                }
            }
            Component {
                id: groupCard
                GroupedImageCard {
                    values: slot.model.groupCard
                    thumbnailWidth: cards.controller.thumbnailWidth
                    thumbnailHeight: cards.controller.thumbnailHeight
                    rowMinHeight: cards.controller.rowMinHeight
                    titleSize: cards.controller.titleSize
                    cornerRadius: cards.controller.listCornerRadius
                    onTapped: cards.controller.openGroup(slot.row, this)
                    onPrimaryPressed: cards.controller.groupPrimary(slot.row, this)
                    onOpenFolderPressed: cards.controller.groupOpenFolder(slot.row, this)
                    onMenuRequested: (anchor, x, y) => cards.groupMenu.openFor(slot.row, "list", anchor, x, y)
                }
            }
        }
    }
}
