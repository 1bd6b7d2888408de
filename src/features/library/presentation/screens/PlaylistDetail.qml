import QtQuick
import QtQuick.Controls
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// qmllint disable unqualified

// The members of the open playlist, with its cover, its commands and the
// selection's.
Item {
    id: detail
    objectName: "library_playlist_detail_" + state.openedId
    required property PlaylistWorkspaceState state
    property bool compact: false
    signal renameRequested(string playlistId)
    signal deleteRequested(string playlistId)

    function pl(key: string): string {
        return L10n.tr.text("playlistLibrary." + key)
    }

    Column {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        leftPadding: 18
        rightPadding: 18
        topPadding: 12
        bottomPadding: 14
        spacing: 4
        AppButton {
            objectName: "playlist-back"
            variant: "text"
            iconName: "chevron_left"
            text: L10n.tr.text("navigation.playlist")
            onClicked: detail.state.closePlaylist()
        }
        Flow {
            width: parent.width - 36
            spacing: 24
            PlaylistCover {
                width: detail.compact ? 132 : 184
                primaryThumbnail: detail.state.openedPrimaryThumbnail
                secondaryThumbnail: detail.state.openedSecondaryThumbnail
                itemCount: detail.state.openedItemCount
            }
            Column {
                width: detail.compact ? 340 : 520
                spacing: 4
                AppText {
                    objectName: "playlist-detail-title"
                    width: parent.width
                    text: detail.state.openedTitle
                    textStyle: Theme.type.headlineSmall
                    weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                AppText {
                    width: parent.width
                    text: detail.state.openedMetadata
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textSecondary
                }
                Item {
                    width: 1
                    height: 4
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    AppButton {
                        objectName: "playlist-play-all"
                        iconName: "play_arrow"
                        text: detail.pl("playAll")
                        enabled: detail.state.openedItemCount !== 0
                        onClicked: detail.state.playPlaylist(detail.state.openedId)
                    }
                    AppButton {
                        objectName: "playlist-add-media"
                        variant: "outlined"
                        iconName: "add"
                        text: detail.pl("addMedia")
                        onClicked: detail.state.addMedia()
                    }
                    PlaylistActions {
                        playlistId: detail.state.openedId
                        showPlay: false
                        onRename: detail.renameRequested(detail.state.openedId)
                        onRemove: detail.deleteRequested(detail.state.openedId)
                    }
                }
            }
        }
    }
    Rectangle {
        id: divider
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: Theme.roles.border
    }
    AppTextField {
        id: search
        objectName: "playlist-member-search"
        anchors.top: divider.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 8
        label: detail.pl("searchThisPlaylist")
        onTextEdited: detail.state.searchMembers(text)
    }

    Item {
        anchors.top: search.bottom
        anchors.topMargin: 8
        anchors.bottom: selectionBar.visible ? selectionBar.top : footer.visible ? footer.top : parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right

        AppBusyIndicator {
            anchors.centerIn: parent
            visible: detail.state.detailLoading
        }
        PlaylistMessage {
            objectName: "playlist-detail-message"
            anchors.centerIn: parent
            visible: !detail.state.detailLoading && (detail.state.detailFailed || members.count === 0)
            iconName: detail.state.detailFailed ? "error_outline" : "playlist_add"
            text: detail.state.detailFailed ? detail.pl("itemsLoadFailed")
                : detail.state.detailSearch.length > 0 ? detail.pl("noMatchingMedia") : detail.pl("emptyPlaylist")
            actionLabel: detail.state.detailFailed ? L10n.tr.text("common.retry")
                : detail.state.detailSearch.length > 0 ? "" : detail.pl("addMedia")
            onAction: detail.state.detailFailed ? detail.state.retryMembers() : detail.state.addMedia()
        }
        ListView {
            id: members
            objectName: "playlist-member-list"
            anchors.fill: parent
            visible: !detail.state.detailLoading && !detail.state.detailFailed
            clip: true
            model: detail.state.members
            property int dropTarget: -1
            ScrollBar.vertical: AppScrollBar {}
            delegate: PlaylistMemberRow {
                width: ListView.view.width
                state: detail.state
                onDragOver: target => members.dropTarget = target
                onDropped: target => {
                    members.dropTarget = -1
                    if (target >= 0 && target !== index)
                        detail.state.moveMember(index, target)
                }
            }
            // Where a dragged member would land.
            Rectangle {
                visible: members.dropTarget >= 0
                y: members.dropTarget * 64 - members.contentY
                width: members.width
                height: 2
                color: Theme.roles.accent
            }
        }
    }

    Rectangle {
        id: selectionBar
        objectName: "playlist-selection-bar"
        visible: detail.state.selectedCount > 0
        anchors.bottom: footer.visible ? footer.top : parent.bottom
        width: parent.width
        height: 50
        color: Theme.roles.background
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.roles.border
        }
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.plural("libraryExplorer.selectedPlain", detail.state.selectedCount, {count: detail.state.selectedCount})
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            AppButton {
                objectName: "playlist-remove-selected"
                variant: "text"
                iconName: "playlist_remove"
                text: detail.pl("removeFromPlaylist")
                onClicked: detail.state.removeSelected()
            }
            PlaylistTipButton {
                iconName: "close"
                tip: detail.pl("clearSelection")
                onClicked: detail.state.clearSelection()
            }
        }
    }

    Item {
        id: footer
        visible: detail.state.detailHasMore || detail.state.detailLoadingMore
        anchors.bottom: parent.bottom
        width: parent.width
        height: 56
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.named("playlistLibrary.loadedOf", {loaded: members.count, total: detail.state.openedItemCount})
            color: Theme.roles.textSecondary
        }
        AppButton {
            objectName: "playlist_load_more"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            variant: "outlined"
            enabled: !detail.state.detailLoadingMore
            text: detail.state.detailLoadingMore ? "" : detail.pl("loadMore")
            onClicked: detail.state.loadMoreMembers()
            AppBusyIndicator {
                anchors.centerIn: parent
                width: 16
                height: 16
                strokeWidth: 2
                visible: detail.state.detailLoadingMore
            }
        }
    }
}
