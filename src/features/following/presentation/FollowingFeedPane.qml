import QtQuick
import QtQuick.Controls
import Korvel.Following
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The right pane of the workspace: the uploads of the selected source or
// of all sources, their selection and the bulk actions.
// The header's views reach the pane by id.
// qmllint disable unqualified
Item {
    id: pane
    required property FollowingWorkspaceState state
    signal downloadUnread()
    signal downloadRecent()

    objectName: "following-feed-pane"
    readonly property bool queryActive: pane.state.searchQuery.trim().length > 0

    Item {
        id: header
        width: parent.width
        height: 58
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: trailing.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: pane.state.feedTitle.length > 0 ? pane.state.feedTitle : L10n.tr.text("followingWorkspace.newUploads")
            textFormat: Text.PlainText
            elide: Text.ElideRight
            textStyle: Theme.type.titleMedium
            weight: Font.DemiBold
            color: Theme.roles.text
        }
        Row {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            FocusWithinRing {
                implicitWidth: segments.implicitWidth
                implicitHeight: segments.implicitHeight
                Row {
                    id: segments
                    AppButton {
                        objectName: "following-filter-all"
                        variant: pane.state.unreadOnly ? "outlined" : "filled"
                        text: L10n.tr.text("followingWorkspace.all")
                        onClicked: pane.state.unreadOnly = false
                    }
                    AppButton {
                        objectName: "following-filter-new"
                        variant: pane.state.unreadOnly ? "filled" : "outlined"
                        text: pane.state.unreadCount < 1 ? L10n.tr.text("followingWorkspace.filterNew")
                              : L10n.tr.plural("followingWorkspace.filterNewCount", pane.state.unreadCount,
                                               {count: pane.state.unreadCount})
                        onClicked: pane.state.unreadOnly = true
                    }
                }
            }
            AppCheckBox {
                objectName: "following-select-all"
                anchors.verticalCenter: parent.verticalCenter
                tristate: true
                enabled: feedList.count > 0 && !pane.state.admitting
                checkState: [Qt.Unchecked, Qt.PartiallyChecked, Qt.Checked][pane.state.selectAllState]
                nextCheckState: () => pane.state.selectAllState === 2 ? Qt.Unchecked : Qt.Checked
                onToggled: pane.state.setAllSelected(checkState !== Qt.Unchecked)
            }
            AppIconButton {
                id: bulkButton
                objectName: "following-feed-actions"
                visible: pane.state.visibleSelection === 0
                iconName: "more_vert"
                Accessible.name: L10n.tr.text("followingWorkspace.feedActions")
                AppToolTip { visible: bulkButton.hovered; text: L10n.tr.text("followingWorkspace.feedActions") }
                onClicked: bulkMenu.popup(bulkButton, 0, bulkButton.height)
                AppMenu {
                    id: bulkMenu
                    AppMenuItem {
                        objectName: "following-download-unread"
                        text: L10n.tr.text("followingWorkspace.downloadAllUnread")
                        enabled: !pane.state.admitting && pane.state.hasVisibleUnread
                        onTriggered: pane.downloadUnread()
                    }
                    AppMenuItem {
                        objectName: "following-download-recent"
                        text: L10n.tr.text("followingWorkspace.downloadRecent")
                        enabled: !pane.state.admitting
                        onTriggered: pane.downloadRecent()
                    }
                    AppMenuItem {
                        objectName: "following-mark-seen"
                        text: L10n.tr.text("followingWorkspace.markAllSeen")
                        enabled: pane.state.hasVisibleUnread || (!pane.queryActive && pane.state.unreadCount >= 1)
                        onTriggered: pane.state.markAllSeen()
                    }
                }
            }
            AppText {
                visible: pane.state.visibleSelection > 0
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.plural("libraryExplorer.selectedPlain", pane.state.visibleSelection,
                                     {count: pane.state.visibleSelection})
                color: Theme.roles.textSecondary
            }
            AppButton {
                objectName: "following-download-selection"
                visible: pane.state.visibleSelection > 0
                variant: "elevated"
                iconName: "download"
                enabled: !pane.state.admitting
                text: L10n.tr.text("common.download")
                onClicked: pane.state.downloadSelection()
            }
        }
    }
    Rectangle { y: header.height; width: parent.width; height: 1; color: Theme.roles.border }

    Item {
        y: header.height + 1
        width: parent.width
        height: parent.height - y
        ListView {
            id: feedList
            objectName: "following-feed-list"
            anchors.fill: parent
            clip: true
            reuseItems: true
            model: pane.state.feed
            visible: count > 0
            ScrollBar.vertical: AppScrollBar {}
            delegate: Column {
                id: feedItem
                required property int index
                required property var model
                width: feedList.width
                FollowingFeedRow {
                    width: parent.width
                    index: feedItem.index
                    itemId: feedItem.model.itemId
                    title: feedItem.model.title
                    channelName: feedItem.model.channelName
                    thumbnail: feedItem.model.thumbnail
                    published: feedItem.model.published
                    unread: feedItem.model.unread
                    admission: feedItem.model.admission
                    admissionKey: feedItem.model.admissionKey
                    selected: feedItem.model.selected
                    batchRunning: pane.state.admitting
                    onSelectionToggled: (id, on) => pane.state.setItemSelected(id, on)
                    onDownload: id => pane.state.downloadItem(id)
                    onCopyLink: id => pane.state.copyLink(id)
                }
                Rectangle { width: parent.width; height: 1; color: Theme.roles.border }
            }
            footer: Item {
                width: feedList.width
                height: pane.state.moreAvailable ? 56 : 0
                AppButton {
                    objectName: "following-load-older"
                    visible: pane.state.moreAvailable
                    anchors.centerIn: parent
                    variant: "text"
                    iconName: pane.state.feedLoading ? "" : "expand_more"
                    enabled: !pane.state.feedLoading
                    text: pane.state.feedLoading ? L10n.tr.text("common.loading") : L10n.tr.text("followingWorkspace.loadOlder")
                    onClicked: pane.state.loadOlder()
                }
            }
        }
        AppProgressBar {
            objectName: "following-feed-progress"
            visible: pane.state.feedLoading && feedList.count > 0
            width: parent.width
            height: 2
        }
        AppBusyIndicator {
            objectName: "following-feed-initial-progress"
            visible: pane.state.feedLoading && feedList.count === 0
            anchors.centerIn: parent
            width: 32
            height: 32
        }
        Column {
            visible: !pane.state.feedLoading && feedList.count === 0
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 420)
            spacing: 12
            AppText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: pane.queryActive ? L10n.tr.text("youtubeSearch.noVideos") : L10n.tr.text("followingWorkspace.noUploads")
                color: Theme.roles.textSecondary
            }
            AppButton {
                visible: pane.state.moreAvailable
                anchors.horizontalCenter: parent.horizontalCenter
                variant: "text"
                iconName: "expand_more"
                text: L10n.tr.text("followingWorkspace.searchOlderUploads")
                onClicked: pane.state.loadOlder()
            }
        }
    }
}
