import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// A tab whose indicator is as wide as its label.
T.TabButton {
    id: control
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 44
    leftPadding: 12
    rightPadding: 12
    font: checked ? Theme.type.navItemSelected.font : Theme.type.navItem.font

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Text {
        id: label
        text: control.text
        font: control.font
        color: control.checked ? Theme.roles.utilityAction : Theme.roles.textSecondary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: Theme.radius.button > 100 ? height / 2 : Theme.radius.button
            color: Theme.roles.utilityAction
            opacity: control.down || control.visualFocus ? 0.12 : control.hovered ? 0.08 : 0
        }
        Rectangle {
            visible: control.checked
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: label.implicitWidth
            height: 3
            radius: 1.5
            color: Theme.roles.utilityAction
        }
        FocusRingFrame {
            shown: control.visualFocus && FocusVisible.value
            outset: 0
            insetBottom: 2
            ringRadius: Math.min(Theme.radius.button, 8)
        }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
