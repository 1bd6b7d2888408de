pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.DownloadList

// One entry of a row's context menu: an action, a divider or a submenu.
QtObject {
    id: holder
    required property cardMenuItem entry
    required property Menu owner
    required property DownloadListController controller
    required property int row
    property QtObject made: null

    function iconColor(role) {
        return role === "danger" ? Theme.roles.danger : role === "accent" ? Theme.roles.accent : Theme.roles.textMuted
    }

    function addTo(menu, index) {
        if (entry.kind === "divider") {
            made = separator.createObject(null)
            menu.insertItem(index, made)
        } else if (entry.children.length > 0) {
            made = submenu.createObject(null, { entry: entry })
            menu.insertMenu(index, made)
        } else {
            made = action.createObject(null, { entry: entry })
            menu.insertItem(index, made)
        }
    }
    function removeFrom(menu) {
        if (!made)
            return
        if (made instanceof Menu)
            menu.removeMenu(made)
        else
            menu.removeItem(made)
    }

    readonly property Component separator: Component { MenuSeparator {} }
    readonly property Component action: Component {
        MenuItem {
            required property cardMenuItem entry
            objectName: entry.key
            text: (entry.checked ? "● " : "") + entry.label
            font.pixelSize: 14
            font.weight: Font.DemiBold
            palette.windowText: entry.destructive ? Theme.roles.danger : Theme.roles.text
            onTriggered: holder.controller.runMenuEntry(holder.row, entry.kind, entry.name, holder.owner)
        }
    }
    readonly property Component submenu: Component {
        Menu {
            id: sub
            margins: Theme.popupMargin
            required property cardMenuItem entry
            title: entry.label
            Repeater {
                model: sub.entry.children
                MenuItem {
                    required property cardMenuItem modelData
                    objectName: modelData.key
                    text: (modelData.checked ? "● " : "") + modelData.label
                    onTriggered: holder.controller.runMenuEntry(holder.row, modelData.kind, modelData.name, holder.owner)
                }
            }
        }
    }
}
