import QtQuick
import QtQuick.Layouts
import Korvel.DownloadList
import Korvel.Home
import Korvel.L10n
import Korvel.Ui

// The download manager: tabs and toolbar (search, sort, filters, pause all,
// resume all, the batch actions menu and the select-visible toggle), the
// filter drawer, the batch bar while listed downloads are selected, and the body.
ColumnLayout {
    id: view
    objectName: "download_manager"
    required property HomeManagerModel manager
    // The toolbar's actions over every download; views alone go without.
    property HomeManagerActions actions: null
    // The downloads list of the in-memory views; without it the rows show
    // as plain history entries.
    property DownloadListController listController: null
    // The open TikTok post takes the list's place; the playlist tab shows the library.
    property TikTokPostDetailModel tiktokPost: null
    property PlaylistLibraryModel library: null
    property string viewMode: "list"
    property bool filterDrawerOpen: false

    function focusSearch() {
        search.forceActiveFocus()
    }
    spacing: 8

    ManagerTabs {
        manager: view.manager
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        Item { Layout.fillWidth: true }

        AppTextField {
            id: search
            objectName: "download_search_field"
            Layout.preferredWidth: 240
            label: L10n.tr.text("home.searchPlaceholder")
            text: view.manager.searchQuery
            onTextEdited: view.manager.setSearchQuery(text)
            Keys.onEscapePressed: view.manager.setSearchQuery("")
        }

        AppButton {
            id: sortButton
            objectName: "sort_menu_button"
            variant: "outlined"
            text: L10n.tr.text(view.manager.sortOptions[view.manager.sortOption].labelKey)
            Accessible.name: L10n.tr.text("downloads.sortBy")
            onClicked: sortMenu.open()

            AppMenu {
                id: sortMenu
                y: sortButton.height
                // A component reaches the view by id: the linter cannot follow
                // an id into it, and binding the file's components
                // (ComponentBehavior: Bound) keeps the Loader below from
                // creating its components under Qt 6.4.
                // qmllint disable unqualified
                Repeater {
                    model: view.manager.sortOptions
                    delegate: AppMenuItem {
                        required property var modelData
                        text: (modelData.value === view.manager.sortOption ? "\u2713  " : "     ")
                              + L10n.tr.text(modelData.labelKey)
                        onTriggered: view.manager.setSort(modelData.value)
                    }
                }
                // qmllint enable unqualified
            }
        }
        AppButton {
            objectName: "filter_toggle"
            variant: view.filterDrawerOpen || view.manager.activeFilterCount > 0 ? "filled" : "outlined"
            text: L10n.tr.text("downloadFilter.title")
                  + (view.manager.activeFilterCount > 0 ? " (" + view.manager.activeFilterCount + ")" : "")
            onClicked: view.filterDrawerOpen = !view.filterDrawerOpen
        }

        AppIconButton {
            id: clearFiltersButton
            objectName: "clear_all_filters"
            visible: view.manager.hasActiveFilters
            iconName: "close"
            text: L10n.tr.text("downloadFilter.clearAll")
            AppToolTip {
                visible: clearFiltersButton.hovered
                text: clearFiltersButton.text
            }
            onClicked: view.manager.clearAllFilters()
        }

        AppButton {
            objectName: "pause_all"
            visible: view.actions !== null && view.actions.showPauseAll
            variant: "text"
            iconName: "pause"
            text: L10n.tr.text("home.pauseAll")
            onClicked: view.actions.run("pauseAll", view)
        }

        AppButton {
            objectName: "resume_all"
            visible: view.actions !== null && view.actions.showResumeAll
            variant: "text"
            iconName: "play"
            text: L10n.tr.text("home.resumeAll")
            onClicked: view.actions.run("resumeAll", view)
        }

        AppIconButton {
            id: batchActionsButton
            objectName: "batch_actions"
            visible: view.actions !== null && view.actions.batchEntries.length > 0
            iconName: "delete_sweep"
            text: L10n.tr.text("home.batchActions")
            AppToolTip {
                visible: batchActionsButton.hovered
                text: batchActionsButton.text
            }
            onClicked: batchActionsMenu.open()

            AppMenu {
                id: batchActionsMenu
                y: batchActionsButton.height
                // qmllint disable unqualified
                Repeater {
                    model: view.actions ? view.actions.batchEntries : []
                    delegate: AppMenuItem {
                        required property var modelData
                        objectName: "batch_action_" + modelData.action
                        text: L10n.tr.text(modelData.labelKey)
                        onTriggered: view.actions.run(modelData.action, view)
                    }
                }
                // qmllint enable unqualified
            }
        }

        AppIconButton {
            id: selectVisibleButton
            objectName: "download-list-check-all"
            iconName: "check"
            enabled: view.manager.shownCount > 0
            selected: view.manager.selectionCount > 0
            text: L10n.tr.text("batchOps.selectAll")
            AppToolTip {
                visible: selectVisibleButton.hovered
                text: selectVisibleButton.text
            }
            onClicked: view.manager.toggleSelectVisible()
        }
    }

    FilterDrawer {
        Layout.fillWidth: true
        visible: view.filterDrawerOpen
        manager: view.manager
    }

    BatchOperationsBar {
        Layout.fillWidth: true
        manager: view.manager
        visible: view.manager.selectionCount > 0 && !(view.tiktokPost !== null && view.tiktokPost.open)
    }

    Loader {
        Layout.fillWidth: true
        Layout.fillHeight: true
        sourceComponent: view.tiktokPost !== null && view.tiktokPost.open ? postDetail
                       : view.library !== null && view.manager.playlistView ? playlistLibrary
                       : view.listController !== null && !view.manager.pagedHistory ? downloadList : historyEntries
    }
    // As above: the Loader's components read the view by id.
    // qmllint disable unqualified
    Component {
        id: downloadList
        DownloadListView {
            controller: view.listController
            viewMode: view.viewMode
        }
    }
    Component {
        id: postDetail
        TikTokPostDetailView {
            post: view.tiktokPost
            batchActions: Component {
                BatchOperationsBar {
                    manager: view.manager
                    inline: true
                }
            }
        }
    }
    Component {
        id: playlistLibrary
        PlaylistLibraryView {
            library: view.library
        }
    }
    Component {
        id: historyEntries
        HistoryEntryList {
            manager: view.manager
        }
    }
    // qmllint enable unqualified
}
