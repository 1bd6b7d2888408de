pragma ComponentBehavior: Bound
import QtQuick
import QtQml
import QtQuick.Controls
import Korvel.Theme
import Korvel.DownloadList

// A row's context menu, built from the entries its controller gives:
// actions, group submenus, dividers, the priority and playlist submenus.
Menu {
    id: menu
    margins: Theme.popupMargin
    required property DownloadListController controller
    property int row: -1
    property list<cardMenuItem> entries: []

    function openFor(index, anchor, x, y) {
        row = index
        entries = controller.menu(index)
        if (entries.length === 0)
            return
        popup(anchor, x, y)
    }

    width: 280
    background: Rectangle {
        implicitWidth: 250
        radius: Theme.radius.card
        color: Theme.dark ? Theme.palette.homeDarkCardBg : "white"
        border.color: Theme.dark ? Theme.palette.homeDarkBorderStrong : Theme.roles.border
    }

    Instantiator {
        model: menu.entries
        delegate: DownloadMenuEntryItem {
            required property cardMenuItem modelData
            entry: modelData
            owner: menu
            controller: menu.controller
            row: menu.row
        }
        onObjectAdded: (index, object) => object.addTo(menu, index)
        onObjectRemoved: (index, object) => object.removeFrom(menu)
    }
}
