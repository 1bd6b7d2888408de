pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// The clipboard radar: links copied to the clipboard and not downloaded
// yet, newest first, by kind. A row opens its link with the download
// options; rows download alone, ticked or all together; a swipe or the
// bulk action deletes, the sweep button clears the whole history.
// Controls defer their delegates; the ids inside are this file's own.
// qmllint disable deferred-property-id
Rectangle {
    id: drawer
    objectName: "extraction-history-drawer"
    required property ExtractionHistoryDrawerModel model
    readonly property list<string> tabKeys: ["tabAll", "tabVideo", "tabPlaylist", "tabChannel"]
    readonly property list<string> tabNames: ["all", "video", "playlist", "channel"]

    color: Theme.dark ? Theme.palette.darkElevated : Theme.scheme.surface
    Component.onCompleted: {
        drawer.model.opened();
        closeButton.forceActiveFocus();
    }
    Component.onDestruction: drawer.model.closed()

    Connections {
        target: drawer.model
        function onSaveFailed() {
            AppSnackBar.error(L10n.tr.text("extractionHistory.saveFailed"));
        }
        function onClearFinished(cleared) {
            if (cleared)
                clearDialog.close();
            else
                AppSnackBar.error(L10n.tr.text("extractionHistory.saveFailed"));
        }
    }

    component HeaderButton: AppIconButton {
        id: headerButton
        implicitWidth: 32
        implicitHeight: 32
        iconSize: 18
        AppToolTip {
            visible: headerButton.hovered
            delay: 500
            text: headerButton.text
        }
    }

    Rectangle {
        width: 1
        height: parent.height
        color: Theme.roles.border
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 1
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.leftMargin: 20
            spacing: 8
            AppIcon {
                name: "paste"
                size: 20
                color: Theme.roles.accent
            }
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("home.clipboardRadar")
                textStyle: Theme.type.titleMedium
                weight: Font.DemiBold
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            BrandSwitch {
                id: radarSwitch
                objectName: "clipboard_radar_toggle"
                checked: drawer.model.clipboardDetection
                Accessible.name: L10n.tr.text("settings.autoClipboardDetection")
                onToggled: drawer.model.toggleClipboardDetection()
                HoverHandler { id: radarHover }
                AppToolTip {
                    visible: radarHover.hovered
                    delay: 500
                    text: radarSwitch.Accessible.name
                }
            }
            HeaderButton {
                objectName: "clipboard_clear_all"
                visible: drawer.model.pendingCount > 0
                iconName: "delete_sweep"
                text: L10n.tr.text("extractionHistory.clearAllTooltip")
                onClicked: {
                    clearDialog.urls = drawer.model.clearableUrls();
                    clearDialog.open();
                }
            }
            HeaderButton {
                id: closeButton
                objectName: "history-drawer-close"
                iconName: "close"
                text: L10n.tr.text("extractionHistory.closeTooltip")
                onClicked: drawer.model.close()
            }
        }

        BrandSwitchListTile {
            objectName: "clipboard_keep_after_download_switch"
            Layout.fillWidth: true
            dense: true
            horizontalPadding: 20
            title: L10n.tr.text("extractionHistory.keepAfterDownload")
            subtitle: L10n.tr.text("extractionHistory.keepAfterDownloadDesc")
            checked: drawer.model.keepAfterDownload
            onToggled: function (value) { drawer.model.keepAfterDownload = value }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            visible: drawer.model.pendingCount > 0
            spacing: 6
            Repeater {
                model: 4
                delegate: T.Button {
                    id: chip
                    required property int index
                    readonly property bool current: drawer.model.tab === chip.index
                    objectName: "clipboard_history_tab_" + drawer.tabNames[chip.index]
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 32
                    text: L10n.tr.text("extractionHistory." + drawer.tabKeys[chip.index])
                    onClicked: drawer.model.setTab(chip.index)
                    AppToolTip {
                        visible: chip.hovered
                        delay: 500
                        text: chip.text
                    }
                    contentItem: Item {
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            AppText {
                                width: Math.min(implicitWidth, chip.availableWidth - countText.implicitWidth - 6)
                                text: chip.text
                                textStyle: Theme.type.labelMedium
                                color: chip.current ? Theme.roles.selectedForeground : Theme.roles.text
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            AppText {
                                id: countText
                                text: String(drawer.model.tabCounts[chip.index])
                                textStyle: Theme.type.labelMedium
                                color: chip.current ? Theme.roles.selectedForeground : Theme.roles.textMuted
                            }
                        }
                    }
                    leftPadding: 10
                    rightPadding: 10
                    background: Rectangle {
                        radius: Theme.radius.chip
                        color: chip.current ? Theme.roles.selectedBackground
                               : chip.hovered ? Theme.tone.surface2 : "transparent"
                        border.width: chip.current ? 0 : 1
                        border.color: Theme.tone.border
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.tone.border
        }

        AppStateView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: drawer.model.count === 0
            objectName: "extraction-history-empty"
            iconName: "paste"
            title: L10n.tr.text("extractionHistory.empty")
            message: L10n.tr.text("extractionHistory.emptySubtitle")
        }

        ListView {
            id: entries
            objectName: "extraction-history-list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: drawer.model.count > 0
            clip: true
            model: drawer.model
            T.ScrollBar.vertical: AppScrollBar {
                policy: T.ScrollBar.AlwaysOn
            }
            delegate: T.SwipeDelegate {
                id: row
                required property int index
                required property string url
                required property string title
                required property string thumbnail
                required property string kind
                required property bool selected
                objectName: "clipboard_history_item_" + row.url
                width: ListView.view.width
                height: 68
                padding: 0
                onClicked: drawer.model.openWithOptions(row.index)
                swipe.onCompleted: drawer.model.deleteRow(row.url)

                Connections {
                    target: drawer.model
                    function onDeleteFailed(url) {
                        if (url === row.url)
                            row.swipe.close();
                    }
                }

                swipe.right: Rectangle {
                    width: row.width
                    height: row.height
                    color: Theme.roles.danger
                    AppIcon {
                        anchors.right: parent.right
                        anchors.rightMargin: 24
                        anchors.verticalCenter: parent.verticalCenter
                        name: "delete"
                        color: "white"
                    }
                }

                background: Rectangle {
                    color: Theme.dark ? Theme.palette.darkElevated : Theme.scheme.surface
                    Rectangle {
                        anchors.fill: parent
                        color: Theme.roles.utilityAction
                        opacity: row.selected ? 0.1 : row.hovered ? 0.05 : 0
                    }
                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.leftMargin: 12
                        height: 1
                        color: Theme.tone.border
                        visible: row.index < entries.count - 1
                    }
                }

                contentItem: RowLayout {
                    spacing: 10
                    Item { implicitWidth: 2 }
                    AppCheckBox {
                        objectName: "clipboard_item_select_" + row.url
                        Layout.preferredWidth: 24
                        checked: row.selected
                        Accessible.name: L10n.tr.text("extractionHistory.selectItem")
                        onClicked: drawer.model.setSelected(row.index, !row.selected)
                    }
                    AppCachedImage {
                        id: thumbnail
                        Layout.preferredWidth: 76
                        Layout.preferredHeight: 48
                        url: row.thumbnail
                        borderRadius: 6
                        // Without a picture the tile tells the link's kind.
                        Rectangle {
                            objectName: "clipboard_item_placeholder"
                            anchors.fill: parent
                            visible: thumbnail.failed
                            radius: 6
                            color: Theme.dark ? Theme.tone.surface2 : Theme.tone.surface1
                            AppIcon {
                                anchors.centerIn: parent
                                name: row.kind === "channel" ? "subscriptions"
                                      : row.kind === "playlist" ? "playlist_play" : "videocam"
                            }
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            Layout.fillWidth: true
                            text: row.title
                            textFormat: Text.PlainText
                            maximumLineCount: 1
                            elide: Text.ElideRight
                        }
                        AppText {
                            id: urlLine
                            Layout.fillWidth: true
                            text: row.url
                            textFormat: Text.PlainText
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.textMuted
                            maximumLineCount: 1
                            elide: Text.ElideRight
                            HoverHandler { id: urlHover }
                            AppToolTip {
                                visible: urlHover.hovered
                                text: row.url
                            }
                        }
                    }
                    AppIconButton {
                        id: optionsButton
                        objectName: "clipboard_item_options_" + row.url
                        iconName: "tune"
                        text: L10n.tr.text("downloadOptions.title")
                        AppToolTip {
                            visible: optionsButton.hovered
                            text: L10n.tr.text("home.customizeBeforeDownload")
                        }
                        onClicked: drawer.model.openWithOptions(row.index)
                    }
                    AppIconButton {
                        id: downloadButton
                        objectName: "clipboard_item_download_" + row.url
                        iconName: "download"
                        text: L10n.tr.text("home.download")
                        AppToolTip {
                            visible: downloadButton.hovered
                            text: downloadButton.text
                        }
                        onClicked: drawer.model.download(row.index)
                    }
                    Item { implicitWidth: 4 }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Layout.leftMargin: 16
            visible: drawer.model.count > 0
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppCheckBox {
                    objectName: "clipboard_select_all_visible"
                    Layout.preferredWidth: 24
                    tristate: true
                    checkState: drawer.model.selectAllState
                    nextCheckState: function () { return drawer.model.selectAllState }
                    Accessible.name: L10n.tr.text("extractionHistory.selectAll")
                    onClicked: drawer.model.toggleAllRows()
                }
                AppText {
                    Layout.fillWidth: true
                    text: drawer.model.selectedCount === 0 ? L10n.tr.text("extractionHistory.selectAll")
                          : L10n.tr.named("extractionHistory.selectedCount", {count: String(drawer.model.selectedCount)})
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                AppButton {
                    objectName: "clipboard_clear_selection"
                    visible: drawer.model.selectedCount > 0
                    variant: "text"
                    text: L10n.tr.text("extractionHistory.clearSelection")
                    onClicked: drawer.model.clearSelection()
                }
                AppButton {
                    objectName: "clipboard_bulk_download_all"
                    visible: drawer.model.selectedCount === 0
                    iconName: "download"
                    text: L10n.tr.text("extractionHistory.downloadAll")
                    onClicked: drawer.model.downloadAll()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                visible: drawer.model.selectedCount > 0
                spacing: 8
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "clipboard_bulk_delete_selected"
                    variant: "outlined"
                    iconName: "delete"
                    text: L10n.tr.text("extractionHistory.deleteSelected")
                    onClicked: drawer.model.deleteSelected()
                }
                AppButton {
                    objectName: "clipboard_bulk_download_selected"
                    iconName: "download"
                    text: L10n.tr.text("extractionHistory.downloadSelected")
                    onClicked: drawer.model.downloadSelected()
                }
            }
        }
    }

    AppDialog {
        id: clearDialog
        objectName: "clipboard_clear_dialog"
        // Taken as the question opens: a link captured meanwhile stays.
        property list<string> urls: []
        title: L10n.tr.text("extractionHistory.clearTitle")
        maximumWidth: 460
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        contentItem: AppText {
            text: L10n.tr.text("extractionHistory.clearMessage")
            color: Theme.roles.textSecondary
            wrapMode: Text.Wrap
        }
        footer: Flow {
            layoutDirection: Qt.RightToLeft
            padding: 24
            topPadding: 8
            spacing: 8
            AppButton {
                objectName: "clipboard_clear_confirm"
                text: L10n.tr.text("extractionHistory.clearConfirm")
                fillColor: Theme.scheme.error
                labelColor: Theme.scheme.onError
                onClicked: drawer.model.clear(clearDialog.urls)
            }
            AppButton {
                objectName: "clipboard_clear_cancel"
                variant: "text"
                text: L10n.tr.text("common.cancel")
                onClicked: clearDialog.close()
            }
        }
    }
}
