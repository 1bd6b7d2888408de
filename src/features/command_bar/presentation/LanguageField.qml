import QtQuick
import Korvel.CommandBar
import Korvel.Theme
import Korvel.Ui

// The language preference: the chosen language, or the source's default;
// a click opens the language picker.
Column {
    id: root
    property string label
    property optionLanguage field
    readonly property bool active: field.enabled
    signal opened

    spacing: 4
    Text {
        width: parent.width
        text: root.label
        wrapMode: Text.Wrap
        color: root.active ? Theme.roles.textSecondary : Theme.roles.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: 12
        font.weight: Font.DemiBold
    }
    Rectangle {
        width: parent.width
        height: 40
        radius: Theme.radius.input
        activeFocusOnTab: root.active
        color: Theme.tone.surfaceLowest
        opacity: root.active ? 1 : 0.55
        border.width: activeFocus && FocusVisible.value ? 2 : 1
        border.color: activeFocus && FocusVisible.value ? Theme.roles.focus : Theme.tone.border
        Accessible.role: Accessible.Button
        Accessible.name: root.label
        Accessible.description: root.field.text
        Keys.onPressed: event => {
            if (root.active && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
                root.opened();
                event.accepted = true;
            }
        }
        Text {
            x: 12
            width: parent.width - 44
            anchors.verticalCenter: parent.verticalCenter
            text: root.field.text
            elide: Text.ElideRight
            color: root.active ? Theme.roles.text : Theme.roles.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }
        CommandBarIcon {
            x: parent.width - width - 12
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 16
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.active
            cursorShape: Qt.PointingHandCursor
            onClicked: root.opened()
        }
    }
}
