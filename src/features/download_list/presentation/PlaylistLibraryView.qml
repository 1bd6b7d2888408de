pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.DownloadList

// The playlist tab's overview: one card per playlist group, a list below
// 760 px, two columns from there and three from 1180 px.
Item {
    id: view
    required property PlaylistLibraryModel library
    // The text scale factor; grid cells grow with it up to 1.6.
    property real textScale: 1
    readonly property int columns: library ? library.columns(width) : 1
    readonly property real gridWidth: width - 32

    GridView {
        id: grid
        objectName: "playlist_library_grid"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.topMargin: 16
        anchors.rightMargin: 0
        anchors.bottomMargin: 24
        clip: true
        model: view.library
        cellWidth: view.columns === 1 ? view.gridWidth : (view.gridWidth + 16) / view.columns
        cellHeight: view.columns === 1 ? 124 * Math.min(1.6, Math.max(1, view.textScale)) + 8
                                       : (view.library ? view.library.cellHeight(view.textScale) : 124) + 16
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { width: 6 }

        delegate: Item {
            id: cell
            required property int index
            required property playlistLibraryCardValues card
            width: grid.cellWidth
            height: grid.cellHeight
            PlaylistLibraryCard {
                width: view.columns === 1 ? parent.width : parent.width - 16
                height: parent.height - (view.columns === 1 ? 8 : 16)
                card: cell.card
                opens: view.library.opens
                onOpen: view.library.open(cell.index)
                onPlay: view.library.play(cell.index, this)
            }
        }
    }
}
