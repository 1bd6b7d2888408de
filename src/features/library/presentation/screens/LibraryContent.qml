import QtQuick
import QtQuick.Controls
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The delegates read the ids of this file, which the linter of Qt 6.4 takes as unknown there.
// qmllint disable unqualified

// The folder rows of the current node, then its page of media, and the
// footer with the count and the pages.
Item {
    id: content
    required property LibraryScreenState state

    function lx(key: string): string {
        return L10n.tr.text("libraryExplorer." + key)
    }

    ListView {
        id: list
        objectName: "library-content"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        visible: !content.state.gridView
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: visible ? content.state.items : null
        header: Column {
            width: list.width
            Repeater {
                model: content.state.folders
                delegate: LibraryFolderRow {
                    width: list.width
                    state: content.state
                }
            }
        }
        delegate: LibraryMediaRow {
            width: list.width
            state: content.state
        }
    }

    // The folders' cards, then the page's media cards, each cell holding
    // its card and the gap after it; cells are made as they scroll in.
    GridView {
        id: grid
        objectName: "library-content-grid"
        readonly property bool compact: content.width < 760
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: footer.top
        anchors.topMargin: 8
        anchors.leftMargin: 8
        visible: content.state.gridView
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        cellWidth: content.state.gridCellWidth(width, compact)
        cellHeight: 154 + 8
        model: visible ? content.state.items : null
        ScrollBar.vertical: AppScrollBar {}
        header: Flow {
            width: grid.width
            Repeater {
                model: grid.visible ? content.state.folders : null
                delegate: Item {
                    id: folderCell
                    required property string collectionId
                    required property string name
                    required property int total
                    width: grid.cellWidth
                    height: grid.cellHeight
                    // Mirrored, the gap after the card falls on its left.
                    LibraryFolderCard {
                        anchors.left: parent.left
                        width: parent.width - 8
                        height: 154
                        state: content.state
                        collectionId: folderCell.collectionId
                        name: folderCell.name
                        total: folderCell.total
                    }
                }
            }
        }
        delegate: Item {
            id: mediaCell
            required property string mediaId
            required property string title
            required property string fileName
            required property string kind
            required property string sizeText
            required property string thumbnail
            required property bool available
            required property bool selected
            width: grid.cellWidth
            height: grid.cellHeight
            LibraryMediaCard {
                anchors.left: parent.left
                width: parent.width - 8
                height: 154
                state: content.state
                mediaId: mediaCell.mediaId
                title: mediaCell.title
                fileName: mediaCell.fileName
                kind: mediaCell.kind
                sizeText: mediaCell.sizeText
                thumbnail: mediaCell.thumbnail
                available: mediaCell.available
                selected: mediaCell.selected
            }
        }
    }

    AppText {
        objectName: "library-empty"
        anchors.centerIn: list
        visible: content.state.items.count === 0 && content.state.folders.count === 0
        text: content.state.explorer.storageOffline ? content.lx("storageOfflineBody") : content.lx("emptyFolder")
        color: Theme.roles.textSecondary
    }

    Item {
        id: footer
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 40
        AppText {
            objectName: "library-count"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            text: L10n.tr.plural("libraryExplorer.itemCount", content.state.itemCount, {count: content.state.itemCount})
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textSecondary
        }
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 8
            visible: content.state.pageCount > 1
            AppIconButton {
                iconName: "chevron_left"
                enabled: content.state.explorer.page > 0
                Accessible.name: content.lx("previousPage")
                onClicked: content.state.explorer.setPage(content.state.explorer.page - 1)
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.named("libraryExplorer.pageOf", {page: content.state.explorer.page + 1,
                                                              pages: content.state.pageCount})
            }
            AppIconButton {
                iconName: "chevron_right"
                enabled: content.state.explorer.page + 1 < content.state.pageCount
                Accessible.name: content.lx("nextPage")
                onClicked: content.state.explorer.setPage(content.state.explorer.page + 1)
            }
        }
    }
}
