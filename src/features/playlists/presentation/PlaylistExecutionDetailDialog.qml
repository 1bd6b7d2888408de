import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.CommandBar
import Korvel.DownloadList
import Korvel.L10n
import Korvel.Playlists
import Korvel.Theme
import Korvel.Ui

// One execution in a dialog: header with its actions, the destination
// banner, its items page by page, and the paging and selection footer.
// The delegates reach the dialog by id; the bound form cannot host their components.
// qmllint disable deferred-property-id unqualified
AppDialog {
    id: dialog
    required property PlaylistExecutionDetailDialogModel model

    objectName: "download-history-execution-detail-" + dialog.model.executionId
    // 32 px clear of the window on every side, within 720..1120 by 480..760.
    readonly property real roomWidth: parent ? parent.width - 64 : 720
    readonly property real roomHeight: parent ? parent.height - 64 : 480
    width: Math.min(roomWidth, Math.max(720, Math.min(1120, roomWidth)))
    height: Math.min(roomHeight, Math.max(480, Math.min(760, roomHeight)))
    padding: 0
    topPadding: 0
    clip: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    header: null
    contentItem: Item {
        AppBusyIndicator {
            anchors.centerIn: parent
            visible: !dialog.model.found
            width: 32
            height: 32
        }

        Loader {
            anchors.fill: parent
            active: dialog.model.found && dialog.model.postOpen
            sourceComponent: TikTokPostDetailView {
                post: dialog.model.post
            }
        }

        ColumnLayout {
            anchors.fill: parent
            visible: dialog.model.found && !dialog.model.postOpen
            spacing: 0

            RowLayout {
                objectName: "playlist-execution-detail-header"
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 12

                Item {
                    objectName: "playlist-execution-detail-icon-" + dialog.model.executionId
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    AppIcon {
                        anchors.centerIn: parent
                        visible: dialog.model.fixedCollection
                        name: "playlist_play"
                        size: 24
                        color: Theme.roles.accent
                    }
                    PlatformIcon {
                        anchors.fill: parent
                        visible: !dialog.model.fixedCollection
                        platform: dialog.model.platform
                        dark: Theme.dark
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppText {
                        objectName: "playlist-execution-detail-title"
                        Layout.fillWidth: true
                        text: dialog.model.title
                        textStyle: Theme.type.titleMedium
                        weight: Font.Bold
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                    AppText {
                        objectName: dialog.model.headerLineWarns ? "playlist-execution-control-failure" : ""
                        Layout.fillWidth: true
                        visible: text.length > 0
                        text: dialog.model.headerLine
                        textStyle: Theme.type.bodySmall
                        color: dialog.model.headerLineWarns ? Theme.tone.warningText : Theme.roles.textMuted
                        maximumLineCount: 1
                        elide: Text.ElideRight
                    }
                }
                AppButton {
                    objectName: "playlist-execution-retry-failed"
                    visible: dialog.model.offersRetry
                    variant: "outlined"
                    iconName: "refresh"
                    text: L10n.tr.text("common.retry")
                    onClicked: dialog.model.retry(dialog)
                }
                AppIconButton {
                    id: actionsButton
                    objectName: "playlist-execution-actions"
                    implicitWidth: 48
                    implicitHeight: 48
                    iconSize: 20
                    iconName: "more_vert"
                    onClicked: {
                        actionsMenu.entries = dialog.model.actionsMenu();
                        if (actionsMenu.entries.length > 0)
                            actionsMenu.popup(actionsButton, 0, actionsButton.height);
                    }
                    ExecutionEntriesMenu {
                        id: actionsMenu
                        onChosen: (entry) => dialog.model.runAction(entry.name, dialog)
                    }
                }
                AppIconButton {
                    id: closeButton
                    iconName: "close"
                    text: L10n.tr.text("common.close")
                    AppToolTip {
                        visible: closeButton.hovered
                        text: closeButton.text
                    }
                    onClicked: dialog.model.dismiss()
                }
            }

            Rectangle {
                objectName: "playlist-execution-organization-recovery"
                visible: dialog.model.organizationRetry
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.bottomMargin: 12
                implicitHeight: banner.implicitHeight + 24
                radius: Theme.radius.card
                color: "transparent"
                border.color: Theme.roles.outline

                RowLayout {
                    id: banner
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 12
                    AppIcon {
                        name: "folder_off"
                        color: Theme.roles.textSecondary
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            Layout.fillWidth: true
                            text: L10n.tr.text("playlistExecution.destinationUnavailable")
                            weight: Font.Bold
                        }
                        AppText {
                            objectName: "playlist-execution-organization-destination"
                            Layout.fillWidth: true
                            text: dialog.model.plannedFolder
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.textMuted
                            maximumLineCount: 1
                            elide: Text.ElideMiddle
                        }
                    }
                    AppButton {
                        objectName: "playlist-execution-organization-retry"
                        visible: dialog.model.bannerOffersRetry
                        variant: "outlined"
                        text: L10n.tr.text("common.retry")
                        onClicked: dialog.model.retry(dialog)
                    }
                    AppButton {
                        objectName: "playlist-execution-change-destination"
                        visible: dialog.model.bannerOffersChangeDestination
                        iconName: "folder"
                        text: L10n.tr.text("playlistExecution.changeLocation")
                        onClicked: dialog.model.changeDestination(dialog)
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.tone.border
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                AppBusyIndicator {
                    anchors.centerIn: parent
                    visible: dialog.model.itemsState === "loading"
                    width: 32
                    height: 32
                }
                Column {
                    anchors.centerIn: parent
                    width: parent.width - 64
                    spacing: 8
                    visible: dialog.model.itemsState === "error"
                             || dialog.model.itemsState === "failure"
                    AppIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        name: "error_outline"
                        size: 36
                        color: Theme.roles.danger
                    }
                    AppText {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: dialog.model.itemsMessage
                    }
                }
                ListView {
                    id: itemList
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    visible: dialog.model.itemsState === "items"
                    clip: true
                    spacing: 4
                    cacheBuffer: 520
                    model: dialog.model.items
                    ScrollBar.vertical: AppScrollBar {
                        policy: ScrollBar.AlwaysOn
                    }
                    Connections {
                        target: dialog.model
                        function onPageReset() {
                            itemList.positionViewAtBeginning();
                        }
                    }
                    delegate: Item {
                        id: entry
                        required property string key
                        required property string kind
                        required property string title
                        required property string author
                        required property string thumbnail
                        required property bool skeletonText
                        required property bool showsProgress
                        required property string statusText
                        required property bool selectable
                        required property bool selected
                        required property bool retryable
                        required property ExecutionCardRows cards
                        width: itemList.width - 12
                        implicitHeight: entryLoader.item ? (entryLoader.item as Item).implicitHeight : 0
                        height: implicitHeight

                        Loader {
                            id: entryLoader
                            width: parent.width
                            sourceComponent: entry.kind === "placeholder" ? placeholder : downloadCards
                        }

                        Component {
                            id: placeholder
                            ExecutionItemPlaceholder {
                                itemKey: entry.key
                                title: entry.title
                                author: entry.author
                                thumbnail: entry.thumbnail
                                skeletonText: entry.skeletonText
                                showsProgress: entry.showsProgress
                                statusText: entry.statusText
                                selectable: entry.selectable
                                selected: entry.selected
                                retryable: entry.retryable
                                onSelectionToggled: (checked) => dialog.model.toggleItemSelection(entry.key, checked)
                                onRetryPressed: dialog.model.retryItem(entry.key, dialog)
                            }
                        }
                        Component {
                            id: downloadCards
                            ExecutionItemCards {
                                controller: dialog.model.cards
                                rows: entry.cards
                                grouped: entry.kind === "tiktokPost"
                                rowMenu: detailRowMenu
                                groupMenu: detailGroupMenu
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 1
                color: Theme.tone.border
            }

            Item {
                objectName: "playlist-execution-footer"
                Layout.fillWidth: true
                Layout.preferredHeight: 64

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 16
                spacing: 8

                RowLayout {
                    objectName: "playlist-execution-pagination"
                    spacing: 0
                    AppIconButton {
                        id: previousButton
                        iconName: "chevron_left"
                        text: L10n.tr.text("playlistExecution.previousPage")
                        enabled: dialog.model.shownPage > 0
                        AppToolTip {
                            visible: previousButton.hovered
                            text: previousButton.text
                        }
                        onClicked: dialog.model.goToPage(dialog.model.shownPage - 1)
                    }
                    AppText {
                        Layout.preferredWidth: 72
                        Layout.alignment: Qt.AlignVCenter
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: (dialog.model.shownPage + 1) + " / " + dialog.model.pageCount
                    }
                    AppIconButton {
                        id: nextButton
                        iconName: "chevron_right"
                        text: L10n.tr.text("playlistExecution.nextPage")
                        enabled: dialog.model.shownPage + 1 < dialog.model.pageCount
                        AppToolTip {
                            visible: nextButton.hovered
                            text: nextButton.text
                        }
                        onClicked: dialog.model.goToPage(dialog.model.shownPage + 1)
                    }
                }
                AppButton {
                    id: pageSizeButton
                    objectName: "playlist-execution-page-size"
                    variant: "outlined"
                    text: dialog.model.pageSize
                    iconName: "arrow_drop_down"
                    AppToolTip {
                        visible: pageSizeButton.hovered
                        text: L10n.tr.text("youtubePlaylistSurface.chooseDisplayCount")
                    }
                    onClicked: pageSizeMenu.popup(pageSizeButton, 0, pageSizeButton.height)
                    ExecutionEntriesMenu {
                        id: pageSizeMenu
                        width: 140
                        entries: dialog.model.pageSizeMenu
                        onChosen: (entry) => dialog.model.setPageSize(Number(entry.name))
                    }
                }
                Item {
                    Layout.fillWidth: true
                    implicitHeight: batchRow.implicitHeight
                    RowLayout {
                        id: batchRow
                        objectName: "playlist-execution-batch-actions"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        visible: dialog.model.someSelected
                        spacing: 8
                        AppButton {
                            variant: "text"
                            text: L10n.tr.text("batchOps.deselectAll")
                            onClicked: dialog.model.clearSelection()
                        }
                        AppButton {
                            objectName: "playlist-execution-delete-selected"
                            visible: dialog.model.deletionOffered
                            enabled: !dialog.model.busy
                            iconName: "delete"
                            fillColor: Theme.roles.danger
                            text: L10n.tr.text("batchOps.delete")
                            onClicked: dialog.model.deleteSelected(dialog)
                        }
                    }
                }
                AppCheckBox {
                    id: checkAllButton
                    objectName: "playlist-execution-check-all"
                    Layout.preferredWidth: 28
                    enabled: dialog.model.pageHasItems
                    tristate: true
                    checkState: dialog.model.selectAllState === 2 ? Qt.Checked
                              : dialog.model.selectAllState === 1 ? Qt.PartiallyChecked : Qt.Unchecked
                    nextCheckState: function () {
                        return checkState;
                    }
                    AppToolTip {
                        visible: checkAllButton.hovered
                        text: L10n.tr.text(dialog.model.selectAllState === 2 ? "batchOps.deselectAll" : "batchOps.selectAll")
                    }
                    onClicked: dialog.model.togglePageSelection()
                }
            }
            }
        }
    }

    DownloadContextMenu {
        id: detailRowMenu
        controller: dialog.model.cards
    }
    CardMenu {
        id: detailGroupMenu
        controller: dialog.model.cards
    }
}
