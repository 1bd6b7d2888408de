import QtQuick
import Korvel.CommandBar
import Korvel.Theme

// A row of the preset popover: icon, label, value and a chevron.
Rectangle {
    id: row
    property string icon
    property string label
    property string value
    property real textScale: 1
    signal activated

    width: parent ? parent.width : 340
    height: Math.max(52, labelText.implicitHeight + 16)
    activeFocusOnTab: true
    color: mouse.containsMouse || (activeFocus && FocusVisible.value) ? Theme.withAlpha(Theme.roles.accent, 0.08) : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.description: value
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            row.activated();
            event.accepted = true;
        }
    }

    CommandBarIcon {
        id: iconItem
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: row.icon
        size: 18
    }
    readonly property real textWidth: width - 14 - 18 - 12 - 30
    Text {
        id: labelText
        x: iconItem.x + 18 + 12
        width: row.textWidth * 4 / 9
        anchors.verticalCenter: parent.verticalCenter
        text: row.label
        wrapMode: Text.Wrap
        color: Theme.roles.text
        font.family: Theme.fontFamily
        font.pixelSize: 14 * row.textScale
    }
    Text {
        x: labelText.x + labelText.width
        width: row.textWidth * 5 / 9
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignRight
        text: row.value
        elide: Text.ElideRight
        color: Theme.roles.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 14 * row.textScale
        font.weight: Font.DemiBold
    }
    CommandBarIcon {
        x: row.width - width - 12
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron"
        size: 18
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated()
    }
}
