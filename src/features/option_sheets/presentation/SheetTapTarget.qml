import QtQuick
import Korvel.Theme

// A focusable target of the option sheets: a tap, Enter or Space moves the
// focus to it and then activates it, only while enabled. Tab takes it in
// and out of the focus chain; a border shows while it has keyboard focus.
FocusScope {
    id: target
    property string label
    property string value
    property bool selected
    property bool checkable
    property bool exclusive
    property bool checked
    property real radius: Theme.radius.button
    signal activated

    activeFocusOnTab: enabled
    Accessible.role: checkable ? Accessible.CheckBox : exclusive ? Accessible.RadioButton : Accessible.Button
    Accessible.name: label
    Accessible.description: value
    Accessible.checkable: checkable
    Accessible.checked: checkable ? checked : selected
    Accessible.onPressAction: target.activate()

    function activate() {
        if (!enabled)
            return;
        forceActiveFocus(Qt.OtherFocusReason);
        activated();
    }

    Keys.onPressed: event => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                && event.modifiers === Qt.NoModifier) {
            event.accepted = true;
            target.activate();
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: target.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: target.activate()
    }

    Rectangle {
        anchors.fill: parent
        anchors.margins: -2
        radius: target.radius + 2
        color: "transparent"
        border.width: 2
        border.color: Theme.roles.focus
        visible: target.activeFocus
        z: 10
    }
}
