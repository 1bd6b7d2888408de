import QtQuick
import Korvel.Library
import Korvel.L10n
import Korvel.Ui

// How a person handles one media item, as a table row or a grid card: a
// click selects it, a double click or Enter opens it, a right click or the
// menu key shows its file actions, and dragging it takes the selection
// along when it is part of it. Drops read the handle they come from.
Item {
    id: handle
    required property LibraryScreenState state
    required property string mediaId
    required property bool selected
    // A compact row only selects on a double click.
    property bool opensOnDoubleClick: true
    readonly property bool hovered: mouse.containsMouse
    readonly property bool dragging: mouse.drag.active

    function draggedIds(): list<string> {
        return handle.selected ? handle.state.selectedIds() : [handle.mediaId]
    }
    // A right click on an item outside the selection selects it alone first.
    function showMenu(x: real, y: real) {
        if (!handle.selected)
            handle.state.selectItem(handle.mediaId, false, false)
        menu.popup(handle, x, y)
    }
    function showMenuBelow(anchor: Item) {
        menu.popup(anchor, 0, anchor.height)
    }

    activeFocusOnTab: true
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            handle.state.openItem(handle.mediaId)
            event.accepted = true
        } else if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && event.modifiers === Qt.ShiftModifier)) {
            handle.showMenu(handle.width / 2, handle.height / 2)
            event.accepted = true
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        drag.target: ghost
        onPressed: mouseEvent => {
            handle.forceActiveFocus()
            if (mouseEvent.button === Qt.RightButton)
                return
            if (!handle.selected || (mouseEvent.modifiers & (Qt.ControlModifier | Qt.ShiftModifier)))
                handle.state.selectItem(handle.mediaId, mouseEvent.modifiers & Qt.ControlModifier,
                                        mouseEvent.modifiers & Qt.ShiftModifier)
        }
        onClicked: mouseEvent => {
            if (mouseEvent.button === Qt.RightButton)
                handle.showMenu(mouseEvent.x, mouseEvent.y)
        }
        onDoubleClicked: mouseEvent => {
            if (mouseEvent.button === Qt.LeftButton && handle.opensOnDoubleClick)
                handle.state.openItem(handle.mediaId)
        }
        onReleased: {
            if (ghost.Drag.active)
                ghost.Drag.drop()
            ghost.x = 0
            ghost.y = 0
        }
    }

    // What moves under the pointer while the item is dragged.
    Item {
        id: ghost
        width: handle.width
        height: handle.height
        Drag.active: mouse.drag.active
        Drag.source: handle
        Drag.keys: [handle.state.mediaMimeType]
        Drag.hotSpot.x: mouse.mouseX - ghost.x
        Drag.hotSpot.y: mouse.mouseY - ghost.y
    }

    AppMenu {
        id: menu
        objectName: "library-media-menu"
        AppMenuItem {
            objectName: "library-media-open"
            height: 48
            text: L10n.tr.text("libraryExplorer.openFile")
            onTriggered: handle.state.openItem(handle.mediaId)
        }
        AppMenuItem {
            objectName: "library-media-location"
            height: 48
            text: L10n.tr.text("libraryExplorer.showInFolder")
            onTriggered: handle.state.revealItem(handle.mediaId)
        }
    }
}
