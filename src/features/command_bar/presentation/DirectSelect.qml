import QtQuick
import Korvel.CommandBar
import Korvel.Theme
import Korvel.Ui

// A labelled drop-down of the advanced defaults form.
Column {
    id: root
    property string label
    property optionSelect select
    property string leadingIcon
    property real textScale: 1
    readonly property bool enabledSelect: select.enabled
    signal chosen(string value)

    visible: select.visible
    spacing: 4

    Text {
        width: parent.width
        text: root.label
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        color: root.enabledSelect ? Theme.roles.textSecondary : Theme.roles.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: 12 * root.textScale
        font.weight: Font.DemiBold
    }
    Rectangle {
        id: box
        width: parent.width
        height: Math.max(40, 26 + 14 * root.textScale)
        radius: Theme.radius.input
        activeFocusOnTab: root.enabledSelect
        opacity: root.enabledSelect ? 1 : 0.55
        color: Theme.tone.surfaceLowest
        border.width: activeFocus && FocusVisible.value ? 2 : 1
        border.color: activeFocus && FocusVisible.value ? Theme.roles.focus : Theme.tone.border
        Accessible.role: Accessible.ComboBox
        Accessible.name: root.label
        Keys.onPressed: event => {
            if (root.enabledSelect && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
                menu.open();
                event.accepted = true;
            }
        }
        // The entry of the chosen value; an empty one when no entry holds it.
        readonly property optionChoice shown: {
            const options = root.select.options;
            for (let i = 0; i < options.length; ++i)
                if (options[i].value === root.select.value)
                    return options[i];
            return box.none;
        }
        property optionChoice none
        Row {
            x: 12
            width: parent.width - 36
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            CommandBarIcon {
                visible: root.leadingIcon.length > 0 || box.shown.icon.length > 0
                name: root.leadingIcon.length > 0 ? root.leadingIcon : box.shown.icon
                size: 17
            }
            Text {
                width: parent.width - 30
                text: box.shown.label
                elide: Text.ElideRight
                color: Theme.roles.text
                font.family: Theme.fontFamily
                font.pixelSize: 14 * root.textScale
            }
        }
        CommandBarIcon {
            x: parent.width - width - 10
            anchors.verticalCenter: parent.verticalCenter
            name: "expand"
            size: 14
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.enabledSelect
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                box.forceActiveFocus();
                menu.open();
            }
        }
        ValueMenu {
            id: menu
            options: root.select.options
            current: root.select.value
            textScale: root.textScale
            onChosen: value => root.chosen(value)
        }
    }
}
