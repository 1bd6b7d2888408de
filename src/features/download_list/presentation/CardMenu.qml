pragma ComponentBehavior: Bound
import QtQuick
import QtQml
import QtQuick.Controls
import Korvel.Theme
import Korvel.DownloadList

// The flat menu of a card: the grid card's actions, a grouped card's or an
// execution's entries, as the controller gives them. Each entry is 48 px
// high (the grid card's single-download entries 42 px), with its icon tile.
Menu {
    id: menu
    margins: Theme.popupMargin
    required property DownloadListController controller
    property int row: -1
    // "single" for a download's grid card, "list" for a grouped row, "grid" for a group card.
    property string mode: "grid"
    property list<cardMenuItem> entries: []

    function openFor(index, kind, anchor, x, y) {
        row = index
        mode = kind
        entries = kind === "single" ? controller.gridMenu(index) : controller.cardMenu(index, kind === "grid")
        if (entries.length > 0)
            popup(anchor, x, y)
    }
    function run(entry) {
        if (mode === "single")
            controller.runMenuEntry(row, entry.kind, entry.name, menu)
        else
            controller.runCardMenuEntry(row, entry.name, mode === "grid", menu)
    }

    width: 280
    topPadding: 4
    bottomPadding: 4
    background: Rectangle {
        implicitWidth: 250
        radius: Theme.radius.card
        color: Theme.dark ? Theme.palette.homeDarkCardBg : "white"
        border.color: Theme.dark ? Theme.palette.homeDarkBorderStrong
                                 : Qt.rgba(Theme.roles.outline.r, Theme.roles.outline.g, Theme.roles.outline.b, 0.7)
    }

    Instantiator {
        model: menu.entries
        delegate: CardMenuEntry {
            required property cardMenuItem modelData
            entry: modelData
            mode: menu.mode
            onChosen: (entry) => menu.run(entry)
        }
        onObjectAdded: (index, object) => object.addTo(menu, index)
        onObjectRemoved: (index, object) => object.removeFrom(menu)
    }
}
