import QtQuick
import Korvel.CommandBar
import Korvel.Theme
import Korvel.Ui

// The primary download button: its label, icon and action follow the input.
Rectangle {
    id: root
    required property CommandBarHeaderModel model
    readonly property bool busy: model.isBusy
    readonly property bool focusHighlighted: activeFocus && FocusVisible.value
    readonly property real textScale: model.textScale

    objectName: "home-download-primary"
    activeFocusOnTab: true
    radius: Theme.radius.button
    color: busy ? Theme.roles.accent
         : mouse.pressed ? Qt.darker(Theme.roles.accent, 1.25)
         : mouse.containsMouse ? Qt.darker(Theme.roles.accent, 1.12) : Theme.roles.accent
    border.width: focusHighlighted ? 2 : 1
    border.color: focusHighlighted ? "#F5F7FA" : Theme.palette.brandLight
    Behavior on color { enabled: !Theme.animationsDisabled; ColorAnimation { duration: 150 } }

    Accessible.role: Accessible.Button
    Accessible.name: root.model.ctaLabel
    Accessible.description: root.model.ctaValueKey
    Accessible.onPressAction: root.model.activateCta()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            root.model.activateCta();
            event.accepted = true;
        }
    }

    Row {
        id: content
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 24)
        spacing: 12

        Item {
            objectName: "home-download-primary-icon"
            width: 24
            height: 24
            anchors.verticalCenter: parent.verticalCenter
            AppBusyIndicator {
                visible: root.busy
                anchors.centerIn: parent
                width: 18
                height: 18
                strokeWidth: 2
                color: Theme.roles.onAccent
            }
            CommandBarIcon {
                visible: !root.busy
                anchors.centerIn: parent
                name: root.model.ctaIcon
                size: 20
                color: Theme.roles.onAccent
            }
        }
        Text {
            id: label
            objectName: "home-download-primary-label"
            width: Math.min(implicitWidth, root.width - 24 - 36)
            anchors.verticalCenter: parent.verticalCenter
            text: root.model.ctaLabel
            color: Theme.roles.onAccent
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            font.family: Theme.fontFamily
            font.pixelSize: 16 * root.textScale
            font.weight: Font.Bold
            property string valueKey: root.model.ctaValueKey
            onValueKeyChanged: if (!Theme.animationsDisabled) fade.restart()
            NumberAnimation {
                id: fade
                target: label
                property: "opacity"
                from: 0
                to: 1
                duration: 150
            }
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        enabled: !root.busy
        cursorShape: root.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: {
            root.forceActiveFocus();
            root.model.activateCta();
        }
    }
}
