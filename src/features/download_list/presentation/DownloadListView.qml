import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.DownloadList

// The scrolling body of the download manager: a virtualised list of rows
// over the assembled items, driven from the keyboard, with an empty state.
// Hosts give the controller; rows never change a download themselves.
FocusScope {
    id: view
    required property DownloadListController controller
    property bool showEmptyState: true
    property bool offersBrowser: false
    signal openBrowser()

    readonly property alias list: list
    readonly property bool empty: controller.model.count === 0

    Keys.onPressed: (event) => {
        event.accepted = view.controller.handleKey(event.key, event.isAutoRepeat, view)
        if (event.accepted && view.controller.focusedIndex >= 0)
            list.positionViewAtIndex(view.controller.focusedIndex, ListView.Contain)
    }

    TapHandler {
        acceptedButtons: Qt.AllButtons
        gesturePolicy: TapHandler.DragThreshold
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        onPressedChanged: if (pressed) view.forceActiveFocus()
    }

    ListView {
        id: list
        objectName: "list_view_scrollable"
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: 8
        visible: !view.empty
        clip: true
        model: view.controller.model
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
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
            required property var model
            readonly property bool single: model.kind === "single"
            width: ListView.view.width - 10
            height: loader.item ? (loader.item as Item).implicitHeight + (divider.visible ? 1 : 0) : 0

            Loader {
                id: loader
                width: parent.width
                sourceComponent: slot.single ? rowCard : provisionalRow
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
                    entry: slot.model
                    focused: view.controller.focusedIdentity === slot.model.identity
                    selected: view.controller.selectionCount >= 0 && view.controller.isSelected(slot.model.downloadId)
                    selectionMode: view.controller.selectionCount > 0
                    thumbnailWidth: view.controller.thumbnailWidth
                    thumbnailHeight: view.controller.thumbnailHeight
                    rowMinHeight: view.controller.rowMinHeight
                    titleSize: view.controller.titleSize
                    cornerRadius: view.controller.listCornerRadius
                    onTapped: view.controller.tap(slot.index, this)
                    onSelectionToggled: view.controller.toggleSelection(slot.index)
                    onPrimaryPressed: view.controller.primary(slot.index, this)
                    onOpenFolderPressed: view.controller.openFolder(slot.index, this)
                    onOpenFromThumbnail: view.controller.openFromThumbnail(slot.index, this)
                    onMenuRequested: (anchor, x, y) => menu.openFor(slot.index, anchor, x, y)
                }
            }
            Component {
                id: provisionalRow
                ProvisionalRow {
                    entry: slot.model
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

    DownloadContextMenu {
        id: menu
        controller: view.controller
    }

    DownloadEmptyState {
        anchors.fill: parent
        visible: view.empty && view.showEmptyState
        offersBrowser: view.offersBrowser
        onOpenBrowser: view.openBrowser()
    }
}
