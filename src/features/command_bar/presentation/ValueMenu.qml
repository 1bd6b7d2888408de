import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// A list of values under its parent control; picking the shown value, or
// nothing, reports nothing.
T.Popup {
    id: menu
    margins: Theme.popupMargin
    property list<optionChoice> options: []
    property string current
    property real textScale: 1
    signal chosen(string value)

    y: parent ? parent.height + 4 : 0
    width: Math.max(parent ? parent.width : 160, 160)
    height: Math.min(list.contentHeight + 8, 320)
    padding: 4
    modal: false
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent

    background: Rectangle {
        radius: Theme.radius.input
        color: Theme.roles.surface2
        border.width: 1
        border.color: Theme.tone.border
    }

    contentItem: ListView {
        id: list
        clip: true
        model: menu.options
        currentIndex: {
            for (let i = 0; i < menu.options.length; ++i)
                if (menu.options[i].value === menu.current)
                    return i;
            return -1;
        }
        keyNavigationEnabled: true
        focus: true
        delegate: Rectangle {
            id: entry
            required property optionChoice modelData
            required property int index
            readonly property bool selected: modelData.value === menu.current
            width: ListView.view.width
            height: 34 * menu.textScale
            radius: Theme.radius.input
            color: ListView.isCurrentItem || mouse.containsMouse ? Theme.withAlpha(Theme.roles.accent, 0.12) : "transparent"
            Accessible.role: Accessible.MenuItem
            Accessible.name: modelData.label
            Accessible.checked: selected
            Row {
                x: 10
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                CommandBarIcon {
                    visible: (entry.modelData.icon ?? "").length > 0
                    name: entry.modelData.icon ?? ""
                    size: 15 * menu.textScale
                }
                Text {
                    width: entry.width - 30
                    text: entry.modelData.label
                    elide: Text.ElideRight
                    color: Theme.roles.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14 * menu.textScale
                    font.weight: entry.selected ? Font.DemiBold : Font.Normal
                }
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                onClicked: menu.pick(entry.modelData.value)
            }
        }
        Keys.onReturnPressed: if (currentIndex >= 0) menu.pick(menu.options[currentIndex].value)
        Keys.onEnterPressed: if (currentIndex >= 0) menu.pick(menu.options[currentIndex].value)
    }

    function pick(value) {
        menu.close();
        if (value !== undefined && value !== menu.current)
            menu.chosen(value);
    }
}
