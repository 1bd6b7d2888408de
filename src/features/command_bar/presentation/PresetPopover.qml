import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// The preset popover under the chip: media type, format, quality and save
// location of the current configuration, and the advanced dialog. A row's
// action runs after the popover has closed, on the chip.
T.Popup {
    id: popover
    margins: Theme.popupMargin
    required property PresetChipModel model
    required property Item owner
    property real textScale: 1
    // A JS function: the row's action, run once the popover has closed.
    property var pendingAction: null

    objectName: "command-bar-preset-popover"
    y: owner.height
    width: 340
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    padding: 0
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    onClosed: {
        const action = pendingAction;
        pendingAction = null;
        if (action && popover.owner)
            action(popover.owner);
    }

    function dismissThen(action) {
        pendingAction = action;
        close();
    }

    T.Overlay.modal: Rectangle { color: "transparent" }

    background: Rectangle {
        radius: popover.model.popoverRadius
        color: Theme.roles.surface1
        border.width: 1
        border.color: Theme.roles.outline
    }

    contentItem: Column {
        Text {
            width: parent.width
            padding: 14
            text: L10n.tr.text("home.preset.popoverTitle")
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 15 * popover.textScale
            font.weight: Font.Bold
        }
        Rectangle { width: parent.width; height: 1; color: Theme.tone.border }
        Item {
            width: parent.width
            height: 52
            Rectangle {
                id: toggleBox
                anchors.fill: parent
                anchors.margins: 8
                radius: Theme.radius.input
                color: Theme.tone.surfaceLowest
                border.width: 1
                border.color: Theme.tone.border
                Rectangle {
                    x: popover.model.audioOnly ? parent.width / 2 + 1 : 3
                    y: 3
                    width: parent.width / 2 - 4
                    height: parent.height - 6
                    radius: Theme.radius.button
                    color: Theme.roles.selectedBackground
                    Behavior on x { NumberAnimation { duration: 120 } }
                }
                Repeater {
                    model: ListModel {
                        ListElement { audio: false; glyph: "videocam"; labelKey: "configDialog.video"; typeName: "video" }
                        ListElement { audio: true; glyph: "music_note"; labelKey: "configDialog.audio"; typeName: "audio" }
                    }
                    delegate: Item {
                        id: segment
                        required property bool audio
                        required property string glyph
                        required property string labelKey
                        required property string typeName
                        required property int index
                        readonly property bool current: audio === popover.model.audioOnly
                        objectName: "command-bar-preset-type-" + typeName
                        x: index * toggleBox.width / 2
                        width: toggleBox.width / 2
                        height: toggleBox.height
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: L10n.tr.text(labelKey)
                        Accessible.checked: current
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            CommandBarIcon {
                                name: segment.glyph
                                size: 15
                                color: segment.current ? Theme.roles.selectedForeground : Theme.roles.textSecondary
                            }
                            Text {
                                text: L10n.tr.text(segment.labelKey)
                                color: segment.current ? Theme.roles.selectedForeground : Theme.roles.text
                                font.family: Theme.fontFamily
                                font.pixelSize: 13 * popover.textScale
                                font.weight: segment.current ? Font.Bold : Font.Normal
                            }
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: !segment.current
                            cursorShape: segment.current ? Qt.ArrowCursor : Qt.PointingHandCursor
                            onClicked: popover.model.setType(segment.audio)
                        }
                    }
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.tone.border }
        PresetRow {
            objectName: "command-bar-preset-format"
            icon: popover.model.audioOnly ? "equalizer" : "videocam"
            label: L10n.tr.text("home.preset.format")
            value: popover.model.formatValue
            textScale: popover.textScale
            onActivated: popover.dismissThen(owner => popover.model.editFormat(owner))
        }
        PresetRow {
            objectName: "command-bar-preset-quality"
            icon: "bars"
            label: L10n.tr.text("home.preset.quality")
            value: popover.model.qualityValue
            textScale: popover.textScale
            onActivated: popover.dismissThen(owner => popover.model.editQuality(owner))
        }
        PresetRow {
            objectName: "command-bar-preset-location"
            icon: "folder"
            label: L10n.tr.text("home.preset.saveLocation")
            value: popover.model.saveLocationValue
            textScale: popover.textScale
            onActivated: popover.dismissThen(owner => popover.model.editSaveLocation(owner))
        }
        Rectangle { width: parent.width; height: 1; color: Theme.tone.border }
        PresetRow {
            objectName: "command-bar-preset-advanced"
            icon: "tune"
            label: L10n.tr.text("configDialog.advancedOptions")
            value: ""
            textScale: popover.textScale
            onActivated: popover.dismissThen(owner => popover.model.openAdvanced(owner))
        }
    }
}
