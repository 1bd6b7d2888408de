import QtQuick
import QtQuick.Controls
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// qmllint disable unqualified

// Every user playlist, fifty a page, most recently changed first.
Item {
    id: overview
    objectName: "library_playlist_overview"
    required property PlaylistWorkspaceState state
    property bool compact: false
    signal createRequested()
    signal renameRequested(string playlistId)
    signal deleteRequested(string playlistId)

    function pl(key: string): string {
        return L10n.tr.text("playlistLibrary." + key)
    }

    Flow {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        leftPadding: 20
        rightPadding: 20
        topPadding: 18
        bottomPadding: 14
        spacing: 8
        AppText {
            width: overview.compact ? 220 : 300
            height: 40
            verticalAlignment: Text.AlignVCenter
            text: L10n.tr.text("navigation.playlist")
            textStyle: Theme.type.headlineSmall
            weight: Font.DemiBold
            elide: Text.ElideRight
        }
        AppTextField {
            objectName: "playlist-search"
            width: overview.compact ? 210 : 280
            label: overview.pl("searchPlaylists")
            // The box keeps the search the overview lists.
            text: overview.state.overviewSearch
            onTextEdited: overview.state.searchPlaylists(text)
        }
        // List or cards: exactly one is chosen.
        FocusWithinRing {
            implicitWidth: viewSwitch.implicitWidth
            implicitHeight: viewSwitch.implicitHeight
            borderRadius: Theme.radius.button
            Row {
                id: viewSwitch
                PlaylistTipButton {
                    objectName: "playlist-list-view"
                    iconName: "view_list"
                    tip: L10n.tr.text("libraryExplorer.listView")
                    selected: !overview.state.gridView
                    onClicked: overview.state.gridView = false
                }
                PlaylistTipButton {
                    objectName: "playlist-grid-view"
                    iconName: "grid_view"
                    tip: L10n.tr.text("libraryExplorer.gridView")
                    selected: overview.state.gridView
                    onClicked: overview.state.gridView = true
                }
            }
        }
        AppButton {
            objectName: "playlist_new"
            iconName: "add"
            text: overview.pl("newPlaylist")
            onClicked: overview.createRequested()
        }
    }
    Rectangle {
        id: divider
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: Theme.roles.border
    }

    Item {
        id: content
        anchors.top: divider.bottom
        anchors.bottom: pager.top
        anchors.left: parent.left
        anchors.right: parent.right

        AppBusyIndicator {
            anchors.centerIn: parent
            visible: overview.state.overviewLoading && list.count === 0
        }
        PlaylistMessage {
            objectName: "playlist-overview-message"
            anchors.centerIn: parent
            visible: !overview.state.overviewLoading && (overview.state.overviewFailed || list.count === 0)
            iconName: overview.state.overviewFailed ? "error_outline" : "playlist_add"
            text: overview.state.overviewFailed ? overview.pl("loadFailed")
                : overview.state.overviewSearch.length > 0 ? overview.pl("noMatches") : overview.pl("empty")
            actionLabel: overview.state.overviewFailed ? L10n.tr.text("common.retry")
                : overview.state.overviewSearch.length > 0 ? "" : overview.pl("newPlaylist")
            onAction: overview.state.overviewFailed ? overview.state.retryOverview() : overview.createRequested()
        }

        Item {
            id: columns
            visible: list.count > 0 && !overview.state.overviewFailed && !overview.state.gridView
            width: parent.width
            height: 38
            Row {
                anchors.left: parent.left
                anchors.leftMargin: 16
                width: parent.width - 16
                height: parent.height
                readonly property real unit: (width - 100) / 9
                AppText { width: parent.unit * 4; anchors.verticalCenter: parent.verticalCenter; text: overview.pl("colPlaylist"); color: Theme.roles.textSecondary; textStyle: Theme.type.bodySmall }
                AppText { width: parent.unit; anchors.verticalCenter: parent.verticalCenter; text: overview.pl("colItems"); color: Theme.roles.textSecondary; textStyle: Theme.type.bodySmall }
                AppText { width: parent.unit; anchors.verticalCenter: parent.verticalCenter; text: L10n.tr.text("home.durationLabel"); color: Theme.roles.textSecondary; textStyle: Theme.type.bodySmall }
                AppText { width: parent.unit; anchors.verticalCenter: parent.verticalCenter; text: overview.pl("colAvailability"); color: Theme.roles.textSecondary; textStyle: Theme.type.bodySmall }
                AppText { width: parent.unit * 2; anchors.verticalCenter: parent.verticalCenter; text: overview.pl("colUpdated"); color: Theme.roles.textSecondary; textStyle: Theme.type.bodySmall }
                AppText { width: 100; anchors.verticalCenter: parent.verticalCenter; text: L10n.tr.text("home.batchActions"); color: Theme.roles.textSecondary; textStyle: Theme.type.bodySmall; elide: Text.ElideRight }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.roles.border
            }
        }

        ListView {
            id: list
            objectName: "playlist-overview-list"
            anchors.top: columns.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            visible: !overview.state.overviewFailed && !overview.state.gridView
            clip: true
            model: overview.state.playlists
            ScrollBar.vertical: AppScrollBar {}
            delegate: Rectangle {
                id: playlistRow
                required property string playlistId
                required property string title
                required property int itemCount
                required property string duration
                required property int unavailableCount
                required property string updated
                required property string primaryThumbnail
                required property string secondaryThumbnail
                objectName: "playlist_overview_row_" + playlistId
                width: ListView.view.width
                height: 87
                color: rowMouse.containsMouse ? Theme.roles.surface1 : "transparent"
                MouseArea {
                    id: rowMouse
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: overview.state.openPlaylist(playlistRow.playlistId)
                }
                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    width: parent.width - 16
                    height: 86
                    readonly property real unit: (width - 100) / 9
                    Row {
                        width: parent.unit * 4
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 16
                        PlaylistCover {
                            width: 112
                            anchors.verticalCenter: parent.verticalCenter
                            primaryThumbnail: playlistRow.primaryThumbnail
                            secondaryThumbnail: playlistRow.secondaryThumbnail
                            itemCount: playlistRow.itemCount
                        }
                        AppText {
                            width: parent.width - 128
                            anchors.verticalCenter: parent.verticalCenter
                            text: playlistRow.title
                            weight: Font.DemiBold
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    AppText { width: parent.unit; anchors.verticalCenter: parent.verticalCenter; text: playlistRow.itemCount }
                    AppText { width: parent.unit; anchors.verticalCenter: parent.verticalCenter; text: playlistRow.duration }
                    Row {
                        width: parent.unit
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        AppIcon {
                            visible: playlistRow.unavailableCount > 0
                            name: "cloud_off"
                            size: 16
                            color: Theme.roles.warning
                        }
                        AppText { text: playlistRow.unavailableCount > 0 ? playlistRow.unavailableCount : "\u2013" }
                    }
                    AppText { width: parent.unit * 2; anchors.verticalCenter: parent.verticalCenter; text: playlistRow.updated; elide: Text.ElideRight }
                    PlaylistActions {
                        width: 100
                        anchors.verticalCenter: parent.verticalCenter
                        playlistId: playlistRow.playlistId
                        itemCount: playlistRow.itemCount
                        onPlay: overview.state.playPlaylist(playlistRow.playlistId)
                        onRename: overview.renameRequested(playlistRow.playlistId)
                        onRemove: overview.deleteRequested(playlistRow.playlistId)
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.roles.border
                }
            }
        }
    }

    // Cards at most 285 wide and 252 high, 16 apart.
    GridView {
        id: grid
        objectName: "playlist-overview-grid"
        anchors.top: divider.bottom
        anchors.bottom: pager.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 16
        visible: overview.state.gridView && !overview.state.overviewFailed && count > 0
        clip: true
        model: overview.state.playlists
        cellWidth: Math.floor(width / Math.max(1, Math.ceil((width + 16) / (285 + 16))))
        cellHeight: 252 + 16
        ScrollBar.vertical: AppScrollBar {}
        delegate: Item {
            id: cell
            required property string playlistId
            required property string title
            required property int itemCount
            required property string metadata
            required property string primaryThumbnail
            required property string secondaryThumbnail
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                objectName: "playlist_overview_card_" + cell.playlistId
                width: parent.width - 16
                height: 252
                radius: 6
                color: Theme.roles.surface1
                border.width: 1
                border.color: Theme.roles.border
                clip: true
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: overview.state.openPlaylist(cell.playlistId)
                }
                Column {
                    anchors.fill: parent
                    anchors.margins: 8
                    spacing: 4
                    PlaylistCover {
                        width: parent.width
                        primaryThumbnail: cell.primaryThumbnail
                        secondaryThumbnail: cell.secondaryThumbnail
                        itemCount: cell.itemCount
                    }
                    Item {
                        width: 1
                        height: 4
                    }
                    AppText {
                        width: parent.width
                        text: cell.title
                        weight: Font.DemiBold
                        elide: Text.ElideRight
                    }
                    Item {
                        width: parent.width
                        height: cardActions.height
                        AppText {
                            anchors.left: parent.left
                            anchors.right: cardActions.left
                            anchors.verticalCenter: parent.verticalCenter
                            text: cell.metadata
                            wrapMode: Text.NoWrap
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.textSecondary
                            elide: Text.ElideRight
                        }
                        PlaylistActions {
                            id: cardActions
                            anchors.right: parent.right
                            playlistId: cell.playlistId
                            itemCount: cell.itemCount
                            onPlay: overview.state.playPlaylist(cell.playlistId)
                            onRename: overview.renameRequested(cell.playlistId)
                            onRemove: overview.deleteRequested(cell.playlistId)
                        }
                    }
                }
            }
        }
    }

    // The page, with previous and next; fifty a page, no other choice.
    Item {
        id: pager
        objectName: "playlist-pager"
        readonly property bool narrow: width < 700
        anchors.bottom: parent.bottom
        width: parent.width
        height: 54
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.roles.border
        }
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.named(pager.narrow ? "playlistLibrary.perPageShort" : "playlistLibrary.perPage", {count: "50"})
            color: Theme.roles.textSecondary
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.named("playlistLibrary.page", {page: overview.state.page + 1})
            }
            PlaylistTipButton {
                visible: pager.narrow
                iconName: "chevron_left"
                tip: L10n.tr.text("libraryExplorer.previousPage")
                enabled: overview.state.page > 0 && !overview.state.overviewLoading
                onClicked: overview.state.previousPage()
            }
            PlaylistTipButton {
                visible: pager.narrow
                iconName: "chevron_right"
                tip: L10n.tr.text("libraryExplorer.nextPage")
                enabled: overview.state.hasNext && !overview.state.overviewLoading
                onClicked: overview.state.nextPage()
            }
            AppButton {
                objectName: "playlist-previous"
                visible: !pager.narrow
                variant: "outlined"
                text: overview.pl("previous")
                enabled: overview.state.page > 0 && !overview.state.overviewLoading
                onClicked: overview.state.previousPage()
            }
            AppButton {
                objectName: "playlist-next"
                visible: !pager.narrow
                variant: "outlined"
                text: overview.pl("next")
                enabled: overview.state.hasNext && !overview.state.overviewLoading
                onClicked: overview.state.nextPage()
            }
        }
    }
}
