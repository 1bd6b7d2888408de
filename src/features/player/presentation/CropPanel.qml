import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The crop tool: presets, four number fields over the 1920 × 1080 frame and
// a small preview of the typed rectangle.
QuickEditCard {
    id: card
    required property CropPanelState panel

    AppText {
        text: L10n.tr.text("converter.enhance.cropRegion")
        color: Theme.palette.darkLightText
        textStyle: Theme.type.titleSmall
    }
    AppText {
        text: L10n.tr.text("converter.enhance.quickPresets")
        color: Theme.palette.darkMetaText
        textStyle: Theme.type.bodySmall
    }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: [
                { label: "16:9", preset: CropPanelState.Wide },
                { label: "9:16", preset: CropPanelState.Tall },
                { label: "1:1", preset: CropPanelState.Square },
                { label: "4:3", preset: CropPanelState.Classic },
                { label: L10n.tr.text("converter.enhance.removeTiktokWm"), preset: CropPanelState.Tiktok },
                { label: L10n.tr.text("converter.enhance.resetCrop"), preset: CropPanelState.Reset }
            ]
            QuickEditChip {
                id: presetChip
                required property var modelData
                text: modelData.label
                onClicked: card.panel.applyPreset(presetChip.modelData.preset) // qmllint disable unqualified
            }
        }
    }
    Row {
        width: parent.width
        spacing: 8
        Repeater {
            model: [
                { label: "X", field: CropPanelState.X, name: "x" },
                { label: "Y", field: CropPanelState.Y, name: "y" },
                { label: L10n.tr.text("converter.enhance.width"), field: CropPanelState.Width, name: "width" },
                { label: L10n.tr.text("converter.enhance.height"), field: CropPanelState.Height, name: "height" }
            ]
            Column {
                id: fieldColumn
                required property var modelData
                width: (parent.width - 24) / 4
                spacing: 4
                AppText {
                    width: parent.width
                    elide: Text.ElideRight
                    text: fieldColumn.modelData.label
                    color: Theme.palette.darkMetaText
                    textStyle: Theme.type.bodySmall
                }
                QuickEditField {
                    id: cropField
                    readonly property string name: fieldColumn.modelData.name
                    objectName: "quick_edit_crop_" + name
                    width: parent.width
                    caption: fieldColumn.modelData.label
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: card.panel[cropField.name] // qmllint disable unqualified
                    onTextEdited: {
                        card.panel.edit(fieldColumn.modelData.field, cropField.text) // qmllint disable unqualified
                        if (cropField.text !== card.panel[cropField.name]) // qmllint disable unqualified
                            cropField.text = card.panel[cropField.name] // qmllint disable unqualified
                    }
                }
            }
        }
    }
    // The reference frame at 200 px wide, the typed rectangle inside it.
    Rectangle {
        objectName: "quick_edit_crop_preview"
        width: 200
        height: 112.5
        radius: 4
        clip: true
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.15)
        LayoutMirroring.enabled: false
        Rectangle {
            x: card.panel.preview.x
            y: card.panel.preview.y
            width: card.panel.preview.width
            height: card.panel.preview.height
            radius: 2
            color: Qt.alpha(Theme.palette.brand, 0.2)
            border.width: 1.5
            border.color: Theme.palette.brand
        }
    }
}
