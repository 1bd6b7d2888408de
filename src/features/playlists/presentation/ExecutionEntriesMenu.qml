pragma ComponentBehavior: Bound
import QtQuick
import QtQml
import QtQuick.Controls
import Korvel.Theme
import Korvel.DownloadList

// A flat menu of entries as the card menus draw them; the owner acts on
// the chosen entry.
Menu {
    id: menu
    margins: Theme.popupMargin
    property list<cardMenuItem> entries: []
    signal chosen(cardMenuItem entry)

    width: 280
    topPadding: 4
    bottomPadding: 4
    background: Rectangle {
        implicitWidth: 160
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
            mode: "list"
            onChosen: (entry) => menu.chosen(entry)
        }
        onObjectAdded: (index, object) => object.addTo(menu, index)
        onObjectRemoved: (index, object) => object.removeFrom(menu)
    }
}
