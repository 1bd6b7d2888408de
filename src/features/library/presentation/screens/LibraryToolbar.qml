import QtQuick
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The delegates read the ids of this file, which the linter of Qt 6.4 takes as unknown there.
// qmllint disable unqualified

// Two rows: back, up and the breadcrumb above; the search with its scope,
// the filter and sort menus and the folder commands below.
Item {
    id: bar
    required property LibraryScreenState state
    implicitHeight: 108

    function lx(key: string): string {
        return L10n.tr.text("libraryExplorer." + key)
    }

    // A long breadcrumb is cut at the row's end.
    Item {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.top: parent.top
        anchors.topMargin: 4
        height: 48
        clip: true
    Row {
        id: navigation
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        AppIconButton {
            objectName: "library-back"
            iconName: "arrow_back"
            enabled: bar.state.canGoBack
            Accessible.name: L10n.tr.text("common.back")
            onClicked: bar.state.goBack()
        }
        AppIconButton {
            objectName: "library-up"
            iconName: "arrow_upward"
            enabled: bar.state.canGoUp
            Accessible.name: bar.lx("up")
            onClicked: bar.state.goUp()
        }
        Repeater {
            model: bar.state.breadcrumbNames
            delegate: Row {
                id: crumb
                required property int index
                required property string modelData
                anchors.verticalCenter: parent.verticalCenter
                AppIcon {
                    visible: crumb.index > 0
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron_right"
                    size: 16
                }
                AppButton {
                    objectName: "library-crumb-" + crumb.index
                    variant: "text"
                    text: crumb.modelData
                    onClicked: bar.state.selectCollection(bar.state.breadcrumbIds[crumb.index])
                }
            }
        }
    }

    }

    Row {
        id: actions
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.top: parent.top
        anchors.topMargin: 56
        height: 48
        spacing: 4
        AppTextField {
            id: search
            objectName: "library-search"
            anchors.verticalCenter: parent.verticalCenter
            // The row's other controls take about 430 pixels.
            width: Math.max(120, Math.min(280, bar.width - 440))
            label: bar.lx("search")
            // A reopened screen shows the search it keeps.
            text: bar.state.explorer.search
            onTextEdited: bar.state.explorer.setSearch(text)
        }
        LibraryToolbarMenu {
            objectName: "library_search_scope"
            anchors.verticalCenter: parent.verticalCenter
            tooltip: bar.lx("searchScope")
            iconName: bar.state.explorer.searchAllFolders ? "folder_multiple" : "folder"
            highlighted: bar.state.explorer.search.length > 0 || bar.state.explorer.searchAllFolders
            current: bar.state.explorer.searchAllFolders ? 1 : 0
            labels: [bar.lx("currentFolder"), bar.lx("allFolders")]
            onPicked: value => bar.state.setSearchScope(value)
        }
        LibraryToolbarMenu {
            objectName: "library_media_filter"
            anchors.verticalCenter: parent.verticalCenter
            tooltip: bar.lx("filterMedia")
            iconName: "filter_list"
            highlighted: bar.state.explorer.filter !== 0
            current: bar.state.explorer.filter
            labels: [bar.lx("allMedia"), bar.lx("video"), bar.lx("audio"), L10n.tr.text("navigation.image"),
                     bar.lx("available"), bar.lx("missing")]
            onPicked: value => bar.state.setFilter(value)
        }
        LibraryToolbarMenu {
            objectName: "library_sort"
            anchors.verticalCenter: parent.verticalCenter
            tooltip: bar.lx("sortLibrary")
            iconName: "swap_vert"
            highlighted: bar.state.explorer.sort !== 0
            current: bar.state.explorer.sort
            labels: [bar.lx("recentlyModified"), bar.lx("nameAscending"), bar.lx("largestFirst")]
            onPicked: value => bar.state.setSort(value)
        }
        AppIconButton {
            objectName: "library-new-folder"
            iconName: "add"
            Accessible.name: bar.lx("newFolder")
            onClicked: bar.state.startNewFolder()
        }
        AppIconButton {
            objectName: "library-rename"
            iconName: "drive_file_rename_outline"
            enabled: bar.state.explorer.selectedCollectionId.length > 0 || bar.state.selectedFolderId.length > 0
            Accessible.name: bar.lx("rename")
            onClicked: bar.state.startRename(bar.state.selectedFolderId.length > 0 ? bar.state.selectedFolderId
                                                                                   : bar.state.explorer.selectedCollectionId)
        }
        AppIconButton {
            objectName: "library-delete"
            iconName: "delete_outline"
            enabled: bar.state.explorer.selectedCollectionId.length > 0 || bar.state.selectedFolderId.length > 0
            Accessible.name: L10n.tr.text("common.delete")
            onClicked: bar.state.startDelete(bar.state.selectedFolderId.length > 0 ? bar.state.selectedFolderId
                                                                                   : bar.state.explorer.selectedCollectionId)
        }
        AppIconButton {
            objectName: "library-move"
            iconName: "arrow_forward"
            enabled: bar.state.selectedCount > 0
            Accessible.name: bar.lx("moveTo")
            onClicked: moveMenu.popup()
            AppMenu {
                id: moveMenu
                objectName: "library-move-menu"
                Repeater {
                    model: bar.state.tree
                    delegate: AppMenuItem {
                        required property string collectionId
                        required property string name
                        required property int depth
                        objectName: "library-move-to-" + name
                        text: "\u2003".repeat(depth) + name
                        onTriggered: bar.state.moveMedia(bar.state.selectedIds(), collectionId)
                    }
                }
            }
        }
        AppIconButton {
            objectName: "library-refresh"
            iconName: "refresh"
            enabled: !bar.state.busy
            Accessible.name: bar.lx("refresh")
            onClicked: bar.state.refresh()
        }
        AppIconButton {
            id: viewSwitch
            objectName: "library-view-switch"
            iconName: bar.state.gridView ? "view_list" : "grid_view"
            Accessible.name: bar.lx(bar.state.gridView ? "listView" : "gridView")
            onClicked: bar.state.setGridView(!bar.state.gridView)
            AppToolTip {
                visible: viewSwitch.hovered
                text: viewSwitch.Accessible.name
            }
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.roles.border
    }
}
