pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.DownloadList

// One entry of a card's flat menu: an action with its icon tile, or a divider.
QtObject {
    id: holder
    required property cardMenuItem entry
    // "single" entries are the grid card's: 42 px high, 16 px labels.
    required property string mode
    property Item made: null

    signal chosen(cardMenuItem entry)

    function addTo(menu, index) {
        made = entry.kind === "divider" ? separator.createObject(null) : action.createObject(null)
        menu.insertItem(index, made)
    }
    function removeFrom(menu) {
        if (made)
            menu.removeItem(made)
    }

    readonly property Component separator: Component { MenuSeparator { implicitHeight: 16 } }
    readonly property Component action: Component {
        MenuItem {
            id: item
            readonly property color tint: holder.entry.destructive ? Theme.roles.danger
                                          : holder.entry.iconRole === "accent" ? Theme.roles.accent
                                          : Theme.dark ? Theme.palette.darkMetaText : Theme.palette.lightMetaText
            objectName: holder.entry.key
            implicitHeight: holder.mode === "single" ? 42 : 48
            leftPadding: 8
            rightPadding: 8
            Accessible.name: holder.entry.label
            contentItem: Row {
                spacing: 12
                Rectangle {
                    width: 28
                    height: 28
                    radius: Theme.radius.card
                    anchors.verticalCenter: parent.verticalCenter
                    color: Qt.rgba(item.tint.r, item.tint.g, item.tint.b, holder.entry.destructive ? 0.1 : 0.08)
                    MaterialIcon {
                        anchors.centerIn: parent
                        name: holder.entry.icon
                        size: 17
                        color: item.tint
                    }
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: item.availableWidth - 40
                    text: holder.entry.label
                    elide: Text.ElideRight
                    font.pixelSize: holder.mode === "single" ? 16 : 14
                    font.weight: Font.DemiBold
                    color: holder.entry.destructive ? Theme.roles.danger
                           : Theme.dark ? Theme.palette.darkLightText : Theme.roles.text
                }
            }
            onTriggered: holder.chosen(holder.entry)
        }
    }
}
