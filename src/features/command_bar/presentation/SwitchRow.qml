import QtQuick
import Korvel.CommandBar
import Korvel.Theme
import Korvel.Ui

// A labelled switch; the whole row toggles it and takes the focus.
Item {
    id: root
    property string label
    property optionToggle toggle
    readonly property bool on: toggle.value
    readonly property bool active: toggle.enabled
    signal switched(bool value)

    height: Math.max(34, labelText.implicitHeight) + 8
    activeFocusOnTab: active
    Accessible.role: Accessible.CheckBox
    Accessible.name: label
    Accessible.checked: on
    Keys.onPressed: event => {
        if (root.active && (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter)) {
            root.switched(!root.on);
            event.accepted = true;
        }
    }
    FocusRingFrame {
        shown: root.activeFocus && FocusVisible.value
        outset: 2
        ringRadius: Theme.radius.input
    }
    Text {
        id: labelText
        width: parent.width - sw.width - 8
        anchors.verticalCenter: parent.verticalCenter
        text: root.label
        wrapMode: Text.Wrap
        color: root.active ? Theme.roles.text : Theme.roles.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }
    BrandSwitch {
        id: sw
        x: parent.width - width
        anchors.verticalCenter: parent.verticalCenter
        checked: root.on
        enabled: root.active
        activeFocusOnTab: false
        activeColor: Theme.roles.accent
        onToggled: value => { if (root.active) root.switched(value); }
    }
    MouseArea {
        anchors.fill: parent
        z: -1
        enabled: root.active
        onClicked: root.switched(!root.on)
    }
}
