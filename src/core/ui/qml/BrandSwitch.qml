import QtQuick
import Korvel.Theme

// The application's on/off switch: a 40 × 22 pill in 2 px and 6 px of space.
// A press or Enter/Space asks for the opposite value through `toggled`; the
// owner sets `checked`, so the look changes only when the owner agrees.
Item {
    id: control
    property bool checked: false
    property color activeColor: Theme.roles.utilityAction
    property color activeThumbColor: Theme.roles.onUtilityAction
    // The track's outline while off and unfocused.
    property color offOutlineColor: Theme.roles.outline
    // Only one size exists.
    property string size: "standard"
    signal toggled(bool value)

    readonly property bool focusHighlight: activeFocus && FocusVisible.value

    implicitWidth: 44
    implicitHeight: 34
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.onPressAction: control.toggled(!control.checked)

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            control.toggled(!control.checked);
            event.accepted = true;
        }
    }

    Rectangle {
        id: track
        objectName: "brand_switch_track"
        x: 2
        y: 6
        width: 40
        height: 22
        radius: 11
        color: control.checked ? control.activeColor : Theme.roles.surface3
        border.width: control.focusHighlight ? 2 : 1
        border.color: control.focusHighlight ? Theme.roles.focus
                      : control.checked ? control.activeColor : control.offOutlineColor
        Behavior on color { ColorAnimation { duration: 160; easing.type: Easing.OutCubic } }

        Rectangle {
            objectName: "brand_switch_thumb"
            width: 16
            height: 16
            radius: 8
            y: 3
            x: control.checked !== control.mirrored ? track.width - width - 3 : 3
            color: control.checked ? control.activeThumbColor : Theme.roles.textSecondary
            Behavior on x { NumberAnimation { duration: 160; easing.type: Easing.OutCubic } }

            Rectangle {
                // The thumb's shadow: black at 0.16, one pixel down.
                anchors.fill: parent
                anchors.topMargin: 1
                anchors.bottomMargin: -1
                radius: parent.radius
                color: Qt.rgba(0, 0, 0, 0.16)
                z: -1
            }
        }
    }

    property bool mirrored: LayoutMirroring.enabled

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: control.toggled(!control.checked)
    }
}
