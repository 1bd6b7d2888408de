import QtQuick
import Korvel.CommandBar
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The one-line summary of the configuration the next download uses; opens
// the preset popover under itself.
Rectangle {
    id: chip
    required property PresetChipModel model
    property real textScale: 1
    readonly property bool hovered: mouse.containsMouse
    readonly property bool focusHighlighted: activeFocus && FocusVisible.value

    objectName: "command-bar-preset-control"
    implicitWidth: Math.max(150, content.implicitWidth + 24)
    height: 52
    radius: Theme.radius.input
    activeFocusOnTab: true
    color: hovered || focusHighlighted ? Theme.withAlpha(Theme.roles.accent, 0.08) : Theme.tone.surfaceLowest
    border.width: focusHighlighted ? 2 : 1
    border.color: focusHighlighted ? Theme.roles.focus : Theme.roles.outline
    Behavior on color { enabled: !Theme.animationsDisabled; ColorAnimation { duration: 120 } }

    Accessible.role: Accessible.Button
    Accessible.name: L10n.tr.text("home.downloadDefaultsLabel")
    Accessible.description: chip.model.chipValue
    Accessible.onPressAction: chip.open()
    Keys.onPressed: event => {
        if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space)
                && event.modifiers === Qt.NoModifier) {
            chip.open();
            event.accepted = true;
        }
    }

    function open() {
        popover.open();
    }

    Row {
        id: content
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        CommandBarIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "tune"
            size: 18
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            Text {
                text: L10n.tr.text("home.downloadDefaultsLabel")
                elide: Text.ElideRight
                color: Theme.roles.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 11 * chip.textScale
            }
            Text {
                objectName: "command-bar-preset-value"
                text: chip.model.chipValue
                elide: Text.ElideRight
                color: Theme.roles.text
                font.family: Theme.fontFamily
                font.pixelSize: 14 * chip.textScale
                font.weight: Font.Bold
            }
        }
        CommandBarIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "expand"
            size: 14
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.open()
    }
    AppToolTip {
        visible: chip.hovered && !popover.visible
        text: L10n.tr.text("home.preset.popoverTitle")
    }

    PresetPopover {
        id: popover
        model: chip.model
        owner: chip
        textScale: chip.textScale
    }
}
