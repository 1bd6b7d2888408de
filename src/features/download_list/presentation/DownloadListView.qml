import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.DownloadList

// The scrolling body of the download manager: a virtualised list of rows,
// or a grid of cards, over the assembled items, driven from the keyboard,
// with an empty state.
// Hosts give the controller; rows never change a download themselves.
FocusScope {
    id: view
    required property DownloadListController controller
    property bool showEmptyState: true
    property bool offersBrowser: false
    // "grid" shows cards; any other value rows.
    property string viewMode: "list"
    signal openBrowser()
    // Newer results wait; with `appliesPendingResults` a refresh button over
    // the list asks for them, and the rows they bring keep the view in place.
    property bool hasPendingResults: false
    property bool appliesPendingResults: false
    signal applyPendingResults()

    readonly property alias list: list
    readonly property alias grid: grid
    readonly property bool empty: controller.model.count === 0
    readonly property bool gridMode: viewMode === "grid"
    // Grid cells: 1 column up to 200 px of room, else one per 212 px; a
    // 16:9 thumbnail as wide as a column above a 72 px body.
    readonly property int gridColumns: width - 16 <= 200 ? 1 : Math.floor((width - 16 + 12) / 212)
    readonly property int gridCellHeight: Math.ceil((width - 16 - (gridColumns - 1) * 12) / gridColumns / (16 / 9) + 72)

    Keys.onPressed: (event) => {
        event.accepted = view.controller.handleKey(event.key, event.isAutoRepeat, view)
    }
    // The focused item stays in view, whether a key moved the focus or rows
    // arriving above it moved the item.
    Connections {
        target: view.controller
        function onFocusChanged() {
            if (view.controller.focusedIndex < 0)
                return
            if (view.gridMode)
                grid.positionViewAtIndex(view.controller.focusedIndex, GridView.Contain)
            else
                list.positionViewAtIndex(view.controller.focusedIndex, ListView.Contain)
        }
    }

    TapHandler {
        acceptedButtons: Qt.AllButtons
        gesturePolicy: TapHandler.DragThreshold
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onPressedChanged: if (pressed) view.forceActiveFocus()
    }

    PendingResultsRefresh {
        id: refresh
        anchors.horizontalCenter: parent.horizontalCenter
        visible: view.hasPendingResults && view.appliesPendingResults && !view.empty
        flickable: view.gridMode ? grid : list
        onApplyRequested: view.applyPendingResults()
    }
    // A change of many rows reaches the view as one reset, which puts it
    // back at its top: a view scrolled down keeps the row at its top there
    // while that row is listed.
    property string resetTopIdentity: ""
    property real resetTopOffset: 0
    function holdTopRow() {
        const scroller = view.gridMode ? grid : list
        const at = scroller.contentY <= scroller.originY + 0.5 ? -1 : scroller.indexAt(1, scroller.contentY + 1)
        const item = at < 0 ? null : scroller.itemAtIndex(at)
        view.resetTopIdentity = at < 0 ? "" : view.controller.model.identityAt(at)
        view.resetTopOffset = item ? scroller.contentY - item.y : 0
    }
    function keepTopRow() {
        const identity = view.resetTopIdentity
        view.resetTopIdentity = ""
        const at = identity.length > 0 ? view.controller.model.indexOfIdentity(identity) : -1
        if (at < 0)
            return
        const scroller = view.gridMode ? grid : list
        scroller.forceLayout()
        scroller.positionViewAtIndex(at, ListView.Beginning)
        const highest = scroller.originY + Math.max(0, scroller.contentHeight - scroller.height)
        scroller.contentY = Math.min(highest, scroller.contentY + view.resetTopOffset)
    }
    // The model tells a change of many rows run by run only around the rows
    // in sight. Where no item stands at an edge yet, a screenful of short
    // rows from the other edge stands in.
    function tellRowsInSight() {
        const scroller = view.gridMode ? grid : list
        const first = Math.max(0, scroller.indexAt(1, scroller.contentY + 1))
        const last = scroller.indexAt(scroller.width - 13, scroller.contentY + scroller.height - 1)
        view.controller.model.setRowsInSight(first, last >= first ? last : first + 100)
    }
    Connections {
        target: view.controller.model
        function onModelAboutToBeReset() {
            view.holdTopRow()
        }
        function onItemsSettled() {
            view.keepTopRow()
            refresh.restore()
        }
    }

    ListView {
        id: list
        objectName: "list_view_scrollable"
        anchors.fill: parent
        anchors.topMargin: refresh.visible ? refresh.height + 4 : 4
        anchors.bottomMargin: 8
        visible: !view.empty && !view.gridMode
        clip: true
        model: view.gridMode ? null : view.controller.model
        reuseItems: true
        onContentYChanged: if (!view.gridMode) view.tellRowsInSight()
        onHeightChanged: if (!view.gridMode) view.tellRowsInSight()
        onCountChanged: if (!view.gridMode) view.tellRowsInSight()
        boundsBehavior: Flickable.StopAtBounds
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AlwaysOn
            width: 6
        }

        // The delegate and the row components reach the view by id: the linter
        // cannot follow an id into a component, and binding the file's
        // components (ComponentBehavior: Bound) keeps Loader from creating
        // them under Qt 6.4.
        // qmllint disable unqualified
        delegate: Item {
            id: slot
            required property int index
            // The row's model object: its roles hold a download, a group or an execution, by kind.
            required property var model
            readonly property bool single: model.kind === "single"
            readonly property string anchorIdentity: model.identity
            // Set while the slot waits in the pool, so the download it is
            // handed next shows its state without a fade.
            property bool pooled: false
            ListView.onPooled: pooled = true
            ListView.onReused: pooled = false
            // On screen: neither pooled nor in the cache beyond the edges,
            // which the view culls out of QML's sight. What animates in the
            // row runs only while this holds.
            readonly property bool shown: !pooled && y < ListView.view.contentY + ListView.view.height
                                          && y + height > ListView.view.contentY
            width: ListView.view.width - 10
            height: loader.item ? (loader.item as Item).implicitHeight + (divider.visible ? 1 : 0) : 0

            Loader {
                id: loader
                width: parent.width
                sourceComponent: slot.single ? rowCard
                               : slot.model.kind === "group" ? groupedCard
                               : slot.model.kind === "execution" ? (slot.model.executionCard.itemRow ? itemRow : executionRow)
                               : provisionalRow
            }
            Rectangle {
                id: divider
                visible: slot.index < view.controller.model.count - 1
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.dark ? Qt.rgba(Theme.palette.homeDarkBorderStrong.r, Theme.palette.homeDarkBorderStrong.g,
                                            Theme.palette.homeDarkBorderStrong.b, 0.85)
                                  : Qt.rgba(Theme.roles.text.r, Theme.roles.text.g, Theme.roles.text.b, 0.08)
            }
            Component {
                id: rowCard
                DownloadRowCard {
                    entry: slot.model.row
                    shown: slot.shown
                    focused: view.controller.focusedIdentity === slot.model.identity
                    selected: view.controller.selectionCount >= 0 && view.controller.isSelected(slot.model.downloadId)
                    selectionMode: view.controller.selectionCount > 0
                    thumbnailWidth: view.controller.thumbnailWidth
                    thumbnailHeight: view.controller.thumbnailHeight
                    rowMinHeight: view.controller.rowMinHeight
                    titleSize: view.controller.titleSize
                    cornerRadius: view.controller.listCornerRadius
                    fadesState: !slot.pooled
                    onTapped: view.controller.tap(slot.index, this)
                    onSelectionToggled: view.controller.toggleSelection(slot.index)
                    onPrimaryPressed: view.controller.primary(slot.index, this)
                    onOpenFolderPressed: view.controller.openFolder(slot.index, this)
                    onOpenFromThumbnail: view.controller.openFromThumbnail(slot.index, this)
                    onMenuRequested: (anchor, x, y) => menu.openFor(slot.index, anchor, x, y)
                    onStallRestartPressed: view.controller.restartStalled(slot.index, this)
                    onStallKeepWaitingPressed: view.controller.keepWaiting(slot.index)
                }
            }
            Component {
                id: groupedCard
                GroupedImageCard {
                    values: slot.model.groupCard
                    shown: slot.shown
                    focused: view.controller.focusedIdentity === slot.model.identity
                    thumbnailWidth: view.controller.thumbnailWidth
                    thumbnailHeight: view.controller.thumbnailHeight
                    rowMinHeight: view.controller.rowMinHeight
                    titleSize: view.controller.titleSize
                    cornerRadius: view.controller.listCornerRadius
                    fadesState: !slot.pooled
                    onTapped: view.controller.openGroup(slot.index, this)
                    onPrimaryPressed: view.controller.groupPrimary(slot.index, this)
                    onOpenFolderPressed: view.controller.groupOpenFolder(slot.index, this)
                    onMenuRequested: (anchor, x, y) => cardMenu.openFor(slot.index, "list", anchor, x, y)
                }
            }
            Component {
                id: executionRow
                PlaylistExecutionRow {
                    values: slot.model.executionCard
                    focused: view.controller.focusedIdentity === slot.model.identity
                    offersActions: view.controller.runsExecutionActions
                    thumbnailWidth: view.controller.thumbnailWidth
                    thumbnailHeight: view.controller.thumbnailHeight
                    rowMinHeight: view.controller.rowMinHeight
                    onTapped: view.controller.openGroup(slot.index, this)
                    onRetryPressed: view.controller.executionAction(slot.index, "retryFailed", view)
                    onMenuRequested: (anchor, x, y) => cardMenu.openFor(slot.index, "list", anchor, x, y)
                }
            }
            Component {
                id: itemRow
                SourceExecutionItemRow {
                    values: slot.model.executionCard
                    shown: slot.shown
                    focused: view.controller.focusedIdentity === slot.model.identity
                    offersActions: view.controller.runsExecutionActions
                    offersSignIn: view.controller.offersSignIn && slot.model.executionCard.signInResolves
                    signingIn: view.controller.signingInIds.indexOf(slot.model.executionCard.executionId) >= 0
                    thumbnailWidth: view.controller.thumbnailWidth
                    thumbnailHeight: view.controller.thumbnailHeight
                    rowMinHeight: view.controller.rowMinHeight
                    onTapped: view.controller.openGroup(slot.index, this)
                    onRetryPressed: view.controller.executionAction(slot.index, "retryFailed", view)
                    onSignInPressed: view.controller.signInAndRetry(slot.index, this)
                    onMenuRequested: (anchor, x, y) => cardMenu.openFor(slot.index, "list", anchor, x, y)
                }
            }
            Component {
                id: provisionalRow
                ProvisionalRow {
                    entry: slot.model.row
                    work: slot.model.provisional
                    shown: slot.shown
                    focused: view.controller.focusedIdentity === slot.model.identity
                    thumbnailWidth: view.controller.thumbnailWidth
                    thumbnailHeight: view.controller.thumbnailHeight
                    rowMinHeight: view.controller.rowMinHeight
                    titleSize: view.controller.titleSize
                    cornerRadius: view.controller.listCornerRadius
                    onCancelPressed: view.controller.cancelRow(slot.index)
                }
            }
        }
        // qmllint enable unqualified
    }

    GridView {
        id: grid
        objectName: "downloads_grid_view"
        anchors.fill: parent
        anchors.margins: 8
        anchors.topMargin: refresh.visible ? refresh.height + 4 : 8
        // Each cell carries 12 px of spacing after its card; the last
        // column's spacing runs past the inset.
        anchors.rightMargin: 8 - 12
        visible: !view.empty && view.gridMode
        clip: true
        model: view.gridMode ? view.controller.model : null
        onContentYChanged: if (view.gridMode) view.tellRowsInSight()
        onHeightChanged: if (view.gridMode) view.tellRowsInSight()
        onCountChanged: if (view.gridMode) view.tellRowsInSight()
        cellWidth: width / view.gridColumns
        cellHeight: view.gridCellHeight + 12
        boundsBehavior: Flickable.StopAtBounds
        highlightFollowsCurrentItem: false
        ScrollBar.vertical: ScrollBar { width: 6 }

        // As in the list: the cell's components reach the view by id.
        // qmllint disable unqualified
        delegate: Item {
            id: cell
            required property int index
            // The cell's model object: its roles hold a download, a group or an execution, by kind.
            required property var model
            objectName: cell.model.kind === "single" ? "download_grid_" + cell.model.downloadId
                      : cell.model.kind === "execution" ? "download_execution_grid_" + cell.model.executionCard.executionId
                      : cell.model.kind === "extraction" ? "download_extraction_grid_" + cell.model.identity
                      : "download_group_grid_" + cell.model.groupCard.groupId
            readonly property string anchorIdentity: model.identity
            // On screen, not in the cache beyond the edges (as in the list).
            readonly property bool shown: y < GridView.view.contentY + GridView.view.height
                                          && y + height > GridView.view.contentY
            width: grid.cellWidth
            height: grid.cellHeight

            Loader {
                width: parent.width - 12
                height: parent.height - 12
                sourceComponent: cell.model.kind === "single" ? gridCard
                               : cell.model.kind === "extraction" ? provisionalCard : groupGridCard
            }
            Component {
                id: gridCard
                DownloadGridCard {
                    entry: cell.model.row
                    tile: cell.model.tile
                    recoveryLabel: cell.model.recoveryLabel
                    shown: cell.shown
                    focused: view.controller.focusedIdentity === cell.model.identity
                    selected: view.controller.selectionCount >= 0 && view.controller.isSelected(cell.model.downloadId)
                    selectionMode: view.controller.selectionCount > 0
                    onTapped: view.controller.tap(cell.index, this)
                    onDoubleTapped: view.controller.openFromThumbnail(cell.index, this)
                    onSelectionToggled: view.controller.toggleSelection(cell.index)
                    onMenuRequested: (anchor, x, y) => cardMenu.openFor(cell.index, "single", anchor, x, y)
                    onStallRestartPressed: view.controller.restartStalled(cell.index, this)
                    onStallKeepWaitingPressed: view.controller.keepWaiting(cell.index)
                }
            }
            Component {
                id: groupGridCard
                DownloadGroupGridCard {
                    values: cell.model.groupGrid
                    focused: view.controller.focusedIdentity === cell.model.identity
                    offersMenu: cell.model.kind !== "execution" || view.controller.runsExecutionActions
                    onTapped: view.controller.openGroup(cell.index, this)
                    onMenuRequested: (anchor, x, y) => cardMenu.openFor(cell.index, "grid", anchor, x, y)
                }
            }
            Component {
                id: provisionalCard
                DownloadGridProvisionalCard {
                    entry: cell.model.row
                    work: cell.model.provisional
                    shown: cell.shown
                    focused: view.controller.focusedIdentity === cell.model.identity
                    onCancelPressed: view.controller.cancelRow(cell.index)
                }
            }
        }
        // qmllint enable unqualified
    }

    DownloadContextMenu {
        id: menu
        controller: view.controller
    }

    CardMenu {
        id: cardMenu
        controller: view.controller
    }

    DownloadEmptyState {
        anchors.fill: parent
        visible: view.empty && view.showEmptyState
        offersBrowser: view.offersBrowser
        onOpenBrowser: view.openBrowser()
    }
}
