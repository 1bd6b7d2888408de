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
    // The playlist open in the manager and the user playlist commands.
    property HomePlaylistLibrary playlists: null
    property string viewMode: "list"
    property bool filterDrawerOpen: false
    // The Dunvale row's view-mode menu: "list", "grid" or "compact".
    signal viewModeSelected(string mode)

    // The library grid of the playlist tab, with no playlist open.
    readonly property bool playlistRoot: manager.playlistView && !(playlists !== null && playlists.hasSelection)

    function focusSearch() {
        search.open()
    }
    spacing: 8

    ManagerTabs {
        manager: view.manager
        Layout.fillWidth: true
    }

    // The controls sit at the trailing edge; when they are wider than the
    // room, the trailing ones stay in view unless the search is in use.
    Flickable {
        id: controlsScroll
        objectName: "download_manager_controls"
        readonly property bool keepSearchVisible: view.manager.keepSearchVisible(search.fieldFocused,
                                                                                 view.manager.searchQuery,
                                                                                 view.playlistRoot)
        function settle() {
            contentX = keepSearchVisible ? 0 : Math.max(0, contentWidth - width)
        }
        Layout.fillWidth: true
        implicitHeight: controls.implicitHeight
        contentWidth: Math.max(width, controls.implicitWidth)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        onKeepSearchVisibleChanged: settle()
        onWidthChanged: settle()
        onContentWidthChanged: settle()

        RowLayout {
            id: controls
            x: controlsScroll.contentWidth - width
            width: implicitWidth
            height: controlsScroll.height
            spacing: 8

            CollapsibleDownloadSearch {
                id: search
                readonly property homeSearchField config: view.manager.searchField(view.playlistRoot, view.manager.searchQuery)
                query: view.manager.searchQuery
                hintText: L10n.tr.text(config.hintKey)
                alwaysExpanded: config.alwaysExpanded
                expandedWidth: config.expandedWidth
                fieldHeight: config.height
                darkGlyphSize: config.darkIconSize
                onQueryEdited: text => view.manager.setSearchQuery(text)
            }

            // The classic row sorts before the filters, the Dunvale row after.
            Loader {
                active: !view.manager.dunvaleRow
                visible: active
                sourceComponent: sortControl
            }

            FilterDrawerToggle {
                manager: view.manager
                drawerOpen: view.filterDrawerOpen
                onToggleRequested: {
                    view.manager.drawerToggling(!view.filterDrawerOpen)
                    view.filterDrawerOpen = !view.filterDrawerOpen
                }
            }

            Loader {
                active: view.manager.dunvaleRow
                visible: active
                sourceComponent: sortControl
            }

            AppIconButton {
                id: viewModeButton
                objectName: "downloads-view-mode"
                readonly property string mode: view.viewMode === "grid" || view.viewMode === "compact" ? view.viewMode : "list"
                function labelKey(mode: string): string {
                    return mode === "grid" ? "downloadsView.grid"
                         : mode === "compact" ? "downloadsView.compactDensity" : "downloadsView.list"
                }
                visible: view.manager.dunvaleRow
                iconName: mode === "grid" ? "grid_view" : mode === "compact" ? "density_small" : "view_list"
                text: L10n.tr.text(labelKey(mode))
                AppToolTip {
                    visible: viewModeButton.hovered
                    text: viewModeButton.text
                }
                onClicked: viewModeMenu.open()

                AppMenu {
                    id: viewModeMenu
                    objectName: "downloads-view-mode-menu"
                    y: viewModeButton.height
                    // qmllint disable unqualified
                    Repeater {
                        model: ["list", "grid", "compact"]
                        delegate: AppMenuItem {
                            required property string modelData
                            objectName: "downloads-view-mode-option-" + modelData
                            text: (modelData === viewModeButton.mode ? "\u2713  " : "     ")
                                  + L10n.tr.text(viewModeButton.labelKey(modelData))
                            onTriggered: view.viewModeSelected(modelData)
                        }
                    }
                    // qmllint enable unqualified
                }
            }

            AppIconButton {
                id: overflowButton
                objectName: "download_history_overflow"
                visible: view.manager.dunvaleRow
                iconName: "more"
                text: L10n.tr.text("common.more")
                AppToolTip {
                    visible: overflowButton.hovered
                    text: overflowButton.text
                }
                onClicked: overflowMenu.open()

                AppMenu {
                    id: overflowMenu
                    y: overflowButton.height
                    // qmllint disable unqualified
                    Repeater {
                        model: view.manager.historyOverflowEntries
                        delegate: AppMenuItem {
                            required property homeMenuEntry modelData
                            objectName: "history_overflow_" + modelData.action
                            text: modelData.count >= 0 ? L10n.tr.named(modelData.labelKey, {count: modelData.count})
                                                                : L10n.tr.text(modelData.labelKey)
                            onTriggered: view.manager.runHistoryOverflow(modelData.action)
                        }
                    }
                    // qmllint enable unqualified
                }
            }

            AppIconButton {
                id: clearFiltersButton
                objectName: "clear_all_filters"
                visible: !view.manager.dunvaleRow && view.manager.hasActiveFilters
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
                visible: !view.manager.dunvaleRow && view.actions !== null && view.actions.showPauseAll
                variant: "text"
                iconName: "pause"
                text: L10n.tr.text("home.pauseAll")
                onClicked: view.actions.run("pauseAll", view)
            }

            AppButton {
                objectName: "resume_all"
                visible: !view.manager.dunvaleRow && view.actions !== null && view.actions.showResumeAll
                variant: "text"
                iconName: "play"
                text: L10n.tr.text("home.resumeAll")
                onClicked: view.actions.run("resumeAll", view)
            }

            AppIconButton {
                id: batchActionsButton
                objectName: "batch_actions"
                visible: !view.manager.dunvaleRow && view.actions !== null && view.actions.batchEntries.length > 0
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
                            required property homeMenuEntry modelData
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
    }

    FilterDrawer {
        Layout.fillWidth: true
        visible: view.filterDrawerOpen
        manager: view.manager
        onCloseRequested: view.filterDrawerOpen = false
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
                       : view.playlists !== null && view.manager.playlistView && view.playlists.hasSelection ? playlistDetail
                       : view.playlists !== null && view.manager.playlistView && view.playlists.empty ? playlistEmpty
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
        id: playlistDetail
        ColumnLayout {
            spacing: 8
            PlaylistDetailHeader {
                Layout.fillWidth: true
                playlists: view.playlists
            }
            PlaylistMemberList {
                Layout.fillWidth: true
                Layout.fillHeight: true
                playlists: view.playlists
            }
        }
    }
    Component {
        id: playlistEmpty
        AppStateView {
            id: emptyLibrary
            objectName: "playlist_empty_state"
            iconName: "playlist_play"
            title: L10n.tr.text("navigation.playlist")
            message: L10n.tr.text("playlist.manage.emptyDescription")
            primaryAction: AppButton {
                objectName: "playlist_create"
                variant: "outlined"
                iconName: "playlist_add"
                text: L10n.tr.text("playlist.manage.createTitle")
                onClicked: view.playlists.create(emptyLibrary)
            }
        }
    }
    Component {
        id: sortControl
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
                Repeater {
                    model: view.manager.sortOptions
                    delegate: AppMenuItem {
                        required property homeSortOption modelData
                        text: (modelData.value === view.manager.sortOption ? "\u2713  " : "     ")
                              + L10n.tr.text(modelData.labelKey)
                        onTriggered: view.manager.setSort(modelData.value)
                    }
                }
            }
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
