import QtQuick
import Korvel.CommandBar
import Korvel.Theme
import Korvel.Ui

// A small command: an icon over a one-line label, with an optional badge.
Rectangle {
    id: root
    property string iconName
    property string label
    property string tooltip
    property color iconColor: Theme.roles.utilityAction
    property color hoverColor: Theme.withAlpha(Theme.roles.accent, 0.08)
    property int badgeCount: 0
    property real textScale: 1
    readonly property bool hovered: mouse.containsMouse && enabled
    readonly property bool focusHighlighted: activeFocus && FocusVisible.value
    signal activated

    activeFocusOnTab: enabled
    radius: Theme.radius.button
    color: hovered ? hoverColor : "transparent"
    border.width: focusHighlighted ? 2 : 1
    border.color: focusHighlighted ? Theme.roles.focus
                  : hovered ? Theme.tone.border : Theme.withAlpha(Theme.tone.border, Theme.dark ? 0.82 : 1)
    Behavior on color { enabled: !Theme.animationsDisabled; ColorAnimation { duration: 150 } }

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: if (root.enabled) root.activated()
    Keys.onPressed: event => {
        if (root.enabled && (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)) {
            root.activated();
            event.accepted = true;
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 8
        spacing: 2
        Item {
            width: 22
            height: 22
            anchors.horizontalCenter: parent.horizontalCenter
            CommandBarIcon {
                anchors.centerIn: parent
                name: root.iconName
                size: 22
                color: root.enabled ? root.iconColor : Theme.roles.textMuted
            }
            Rectangle {
                objectName: root.objectName + "-badge"
                visible: root.badgeCount > 0
                x: parent.width + 8 - width
                y: -4
                height: Math.max(14, badgeText.implicitHeight + 2)
                width: Math.max(14, badgeText.implicitWidth + 6)
                radius: height / 2
                color: Theme.roles.accent
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: root.badgeCount >= 100 ? "99+" : String(root.badgeCount)
                    color: Theme.roles.onAccent
                    font.family: Theme.fontFamily
                    font.pixelSize: 10
                    font.weight: Font.Bold
                }
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.label
            elide: Text.ElideRight
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            color: root.enabled ? root.iconColor : Theme.roles.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 12 * root.textScale
            font.weight: Font.DemiBold
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: if (root.enabled) root.activated()
    }
    AppToolTip {
        visible: root.hovered
        text: root.tooltip
        y: root.height / 2 + 8 + root.height / 2
    }
}
