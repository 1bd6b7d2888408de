import QtQuick
import Korvel.CommandBar
import Korvel.Theme
import Korvel.Ui

// One inline option of the automation row: the current value's label; a
// click or Enter opens the value list.
Rectangle {
    id: root
    property optionSelect choice
    property string tooltip
    property real textScale: 1
    // A short caption before the value, and its object name.
    property string caption
    property string captionKey
    readonly property bool focusHighlighted: activeFocus && FocusVisible.value
    signal chosen(string value)

    height: 40
    radius: Theme.radius.input
    activeFocusOnTab: true
    color: mouse.containsMouse ? Theme.withAlpha(Theme.roles.accent, 0.06) : Theme.tone.surfaceLowest
    border.width: focusHighlighted ? 2 : 1
    border.color: focusHighlighted ? Theme.roles.focus : Theme.tone.border
    Accessible.role: Accessible.ComboBox
    Accessible.name: tooltip
    Accessible.description: choice.label
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            menu.open();
            event.accepted = true;
        }
    }

    Row {
        x: 10
        width: parent.width - 30
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        Text {
            id: captionText
            anchors.verticalCenter: parent.verticalCenter
            objectName: root.captionKey
            visible: root.caption !== ""
            text: root.caption
            color: Theme.roles.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 14 * root.textScale
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (captionText.visible ? captionText.width + parent.spacing : 0)
            text: root.choice.label
            elide: Text.ElideRight
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 14 * root.textScale
            font.weight: root.caption === "" ? Font.DemiBold : Font.Medium
        }
    }
    CommandBarIcon {
        x: parent.width - width - 8
        anchors.verticalCenter: parent.verticalCenter
        name: "expand"
        size: 14
    }
    MouseArea {
        id: mouse
        objectName: root.objectName + "-cursor"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            root.forceActiveFocus();
            menu.open();
        }
    }
    AppToolTip {
        visible: mouse.containsMouse && !menu.visible
        text: root.tooltip
    }
    ValueMenu {
        id: menu
        options: root.choice.options
        current: root.choice.value
        textScale: root.textScale
        onChosen: value => root.chosen(value)
    }
}
