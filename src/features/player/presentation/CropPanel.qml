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
            // A ratio reads as it stands; the other presets by translation key.
            model: ListModel {
                ListElement { ratio: "16:9"; labelKey: ""; preset: CropPanelState.Wide }
                ListElement { ratio: "9:16"; labelKey: ""; preset: CropPanelState.Tall }
                ListElement { ratio: "1:1"; labelKey: ""; preset: CropPanelState.Square }
                ListElement { ratio: "4:3"; labelKey: ""; preset: CropPanelState.Classic }
                ListElement { ratio: ""; labelKey: "converter.enhance.removeTiktokWm"; preset: CropPanelState.Tiktok }
                ListElement { ratio: ""; labelKey: "converter.enhance.resetCrop"; preset: CropPanelState.Reset }
            }
            QuickEditChip {
                id: presetChip
                required property string ratio
                required property string labelKey
                required property int preset
                text: labelKey.length > 0 ? L10n.tr.text(labelKey) : ratio
                onClicked: card.panel.applyPreset(presetChip.preset) // qmllint disable unqualified
            }
        }
    }
    Row {
        width: parent.width
        spacing: 8
        Repeater {
            // An axis reads as it stands; width and height by translation key.
            model: ListModel {
                ListElement { axis: "X"; labelKey: ""; field: CropPanelState.X; fieldName: "x" }
                ListElement { axis: "Y"; labelKey: ""; field: CropPanelState.Y; fieldName: "y" }
                ListElement { axis: ""; labelKey: "converter.enhance.width"; field: CropPanelState.Width; fieldName: "width" }
                ListElement { axis: ""; labelKey: "converter.enhance.height"; field: CropPanelState.Height; fieldName: "height" }
            }
            Column {
                id: fieldColumn
                required property string axis
                required property string labelKey
                required property int field
                required property string fieldName
                readonly property string label: labelKey.length > 0 ? L10n.tr.text(labelKey) : axis
                width: (parent.width - 24) / 4
                spacing: 4
                AppText {
                    width: parent.width
                    elide: Text.ElideRight
                    text: fieldColumn.label
                    color: Theme.palette.darkMetaText
                    textStyle: Theme.type.bodySmall
                }
                QuickEditField {
                    id: cropField
                    readonly property string name: fieldColumn.fieldName
                    objectName: "quick_edit_crop_" + name
                    width: parent.width
                    caption: fieldColumn.label
                    inputMethodHints: Qt.ImhDigitsOnly
                    text: card.panel[cropField.name] // qmllint disable unqualified
                    onTextEdited: {
                        card.panel.edit(fieldColumn.field, cropField.text) // qmllint disable unqualified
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
