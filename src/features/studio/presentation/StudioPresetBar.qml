pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The current tool's presets: a click applies one, a right click, a long
// press or Delete on a focused chip removes it; Save keeps the options.
Row {
    id: bar
    objectName: "studio-preset-bar"
    required property StudioScreenController studio
    signal saveRequested()
    spacing: 8
    height: 36

    AppIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: "bookmark"
        color: Theme.roles.textSecondary
    }
    AppText {
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.studio.presetNames.length === 0
        width: bar.width - 28 - save.width - 16
        elide: Text.ElideRight
        text: L10n.tr.text("studio.preset.none")
        color: Theme.roles.textMuted
    }
    Flickable {
        visible: bar.studio.presetNames.length > 0
        width: bar.width - 28 - save.width - 16
        height: bar.height
        contentWidth: chips.width
        clip: true
        flickableDirection: Flickable.HorizontalFlick
        Row {
            id: chips
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            Repeater {
                model: bar.studio.presetNames
                delegate: AppChip {
                    id: chip
                    required property string modelData
                    required property int index
                    objectName: "studio-preset-" + modelData
                    text: modelData
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: L10n.tr.text("studio.preset.chipTooltip")
                    onClicked: bar.studio.applyPreset(chip.index)
                    onPressAndHold: bar.studio.removePreset(chip.index)
                    Keys.onDeletePressed: bar.studio.removePreset(chip.index)
                    Keys.onPressed: (event) => {
                        if (event.key === Qt.Key_Backspace) {
                            bar.studio.removePreset(chip.index)
                            event.accepted = true
                        }
                    }
                    TapHandler {
                        acceptedButtons: Qt.RightButton
                        onTapped: bar.studio.removePreset(chip.index)
                    }
                }
            }
        }
    }
    AppButton {
        id: save
        objectName: "studio-preset-save"
        anchors.verticalCenter: parent.verticalCenter
        variant: "text"
        iconName: "add"
        text: L10n.tr.text("common.save")
        onClicked: bar.saveRequested()
    }
}
