pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.DownloadList
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The full-page list of downloads: title by tab, sort and batch-action menus,
// platform chips, a search of its own (on top of the manager's, never written
// into it) and the list, with CSV export of every download.
Rectangle {
    id: screen
    objectName: "downloads_history_screen"
    required property HomeManagerModel manager
    required property DownloadHistoryCsvExporter exporter
    // Results for the toasts: kind ("success", "info", "error") and text.
    signal notice(string kind, string text)
    // Clear completed / failed, pause all, resume all: run by the host.
    signal actionRequested(string action)

    color: Theme.roles.background

    DownloadsHistorySearchModel {
        id: narrowed
        source: screen.manager.filteredModel
        text: search.text
    }

    function noPlatformPicked() {
        const chips = screen.manager.platformChips
        for (let i = 0; i < chips.length; ++i) {
            if (chips[i].selected)
                return false
        }
        return true
    }

    Connections {
        target: screen.exporter
        function onNothingToExport() { screen.notice("info", L10n.tr.text("csvExport.noDownloads")) }
        function onExported(path) { screen.notice("success", L10n.tr.named("csvExport.success", {path: path})) }
        function onFailed() { screen.notice("error", L10n.tr.text("csvExport.errorFailed")) }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: L10n.tr.text(screen.manager.historyTitleKey)
                font: Theme.type.headlineSmall.font
                color: Theme.roles.text
                elide: Text.ElideRight
            }
            AppButton {
                id: sortButton
                visible: screen.manager.totalCount > 0
                variant: "outlined"
                text: L10n.tr.text("downloads.sortBy")
                onClicked: sortMenu.open()
                AppMenu {
                    id: sortMenu
                    y: sortButton.height
                    Repeater {
                        model: screen.manager.sortOptions
                        delegate: AppMenuItem {
                            required property homeSortOption modelData
                            text: (modelData.value === screen.manager.sortOption ? "\u2713  " : "     ")
                                  + L10n.tr.text(modelData.labelKey)
                            onTriggered: screen.manager.setSort(modelData.value)
                        }
                    }
                }
            }
            AppButton {
                id: actionsButton
                objectName: "history_batch_actions"
                visible: screen.manager.totalCount > 0
                variant: "outlined"
                iconName: "more"
                text: L10n.tr.text("home.batchActions")
                enabled: !screen.exporter.busy
                onClicked: actionsMenu.open()
                AppMenu {
                    id: actionsMenu
                    y: actionsButton.height
                    AppMenuItem { text: L10n.tr.text("csvExport.menuItem"); onTriggered: screen.exporter.exportAll() }
                    MenuSeparator {}
                    AppMenuItem { text: L10n.tr.text("home.clearCompleted"); onTriggered: screen.actionRequested("clearCompleted") }
                    AppMenuItem { text: L10n.tr.text("home.clearFailed"); onTriggered: screen.actionRequested("clearFailed") }
                    MenuSeparator {}
                    AppMenuItem { text: L10n.tr.text("home.pauseAll"); onTriggered: screen.actionRequested("pauseAll") }
                    AppMenuItem { text: L10n.tr.text("home.resumeAll"); onTriggered: screen.actionRequested("resumeAll") }
                }
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: 6
            AppChip {
                text: L10n.tr.text("downloads.allPlatforms")
                checked: screen.noPlatformPicked()
                onClicked: screen.manager.selectPlatform("")
            }
            Repeater {
                model: screen.manager.platformChips
                delegate: AppChip {
                    id: platformChip
                    required property homeFilterChip modelData
                    objectName: "history_platform_chip_" + modelData.platform
                    text: L10n.tr.text(modelData.labelKey) + modelData.countText
                    checked: modelData.selected
                    leading: PlatformIcon {
                        platform: platformChip.modelData.platform
                        dark: Theme.dark
                        width: 15
                        height: 15
                    }
                    onClicked: screen.manager.selectPlatform(modelData.platform)
                }
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: search.implicitHeight
            visible: screen.manager.totalCount > 0
            AppTextField {
                id: search
                objectName: "history_search_field"
                anchors.fill: parent
                leftPadding: 40
                rightPadding: narrowed.text.length > 0 ? 48 : 12
                label: L10n.tr.text("home.searchPlaceholder")
            }
            AppIcon {
                x: 12
                y: (44 - height) / 2
                name: "search"
            }
            AppIconButton {
                id: clearSearch
                objectName: "history_search_clear"
                visible: narrowed.text.length > 0
                anchors.right: parent.right
                anchors.rightMargin: 4
                y: 2
                iconName: "close"
                text: L10n.tr.text("home.clearSearch")
                AppToolTip {
                    visible: clearSearch.hovered
                    text: clearSearch.text
                }
                onClicked: {
                    search.clear()
                    search.forceActiveFocus()
                }
            }
        }

        HistoryEntryList {
            Layout.fillWidth: true
            Layout.fillHeight: true
            manager: screen.manager
            entries: narrowed
            paged: false
            searching: narrowed.searching
        }
    }
}
