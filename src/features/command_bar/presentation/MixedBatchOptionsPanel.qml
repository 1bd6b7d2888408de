import QtQuick
import Korvel.CommandBar
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The batch's preset and destination: one row from 760 px, else the
// options button above Advanced options and the destination.
Rectangle {
    id: root
    required property MixedBatchImportDialogModel model
    property real textScale: 1
    readonly property bool oneRow: width >= 760

    implicitHeight: column.height + 24
    radius: Theme.radius.card
    color: "transparent"
    border.width: 1
    border.color: Theme.tone.border

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8

        Text {
            text: L10n.tr.text("sourcePicker.downloadOptions")
            color: Theme.roles.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: Math.round(12 * root.textScale)
            font.weight: Font.DemiBold
        }

        Row {
            id: wideRow
            visible: root.oneRow
            width: parent.width
            spacing: 8
            readonly property real free: width - advancedWide.width - saveToLabel.width - destinationWide.width - 3 * spacing
            AppButton {
                id: optionsWide
                objectName: "mixed-batch-options"
                width: Math.max(120, wideRow.free * 5 / 6)
                variant: "outlined"
                iconName: "tune"
                text: root.model.optionsSummary
                font.pixelSize: Math.round(14 * root.textScale)
                onClicked: root.model.editOptions()
            }
            AppButton {
                id: advancedWide
                variant: "text"
                iconName: "tune"
                text: L10n.tr.text("configDialog.advancedOptions")
                font.pixelSize: Math.round(14 * root.textScale)
                onClicked: root.model.editAdvancedOptions()
            }
            Item { width: Math.max(0, wideRow.free - optionsWide.width); height: 1 }
            Text {
                id: saveToLabel
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.text("tiktokDownload.saveTo")
                color: Theme.roles.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: Math.round(13 * root.textScale)
            }
            AppButton {
                id: destinationWide
                objectName: "mixed-batch-destination"
                width: Math.min(190, implicitWidth)
                variant: "text"
                iconName: "folder"
                text: root.model.destinationLabel
                font.pixelSize: Math.round(14 * root.textScale)
                onClicked: root.model.chooseDestination()
            }
        }

        AppButton {
            visible: !root.oneRow
            objectName: "mixed-batch-options"
            width: parent.width
            variant: "outlined"
            iconName: "tune"
            text: root.model.optionsSummary
            font.pixelSize: Math.round(14 * root.textScale)
            onClicked: root.model.editOptions()
        }
        Flow {
            visible: !root.oneRow
            width: parent.width
            spacing: 8
            AppButton {
                variant: "text"
                iconName: "tune"
                text: L10n.tr.text("configDialog.advancedOptions")
                font.pixelSize: Math.round(14 * root.textScale)
                onClicked: root.model.editAdvancedOptions()
            }
            AppButton {
                objectName: "mixed-batch-destination"
                width: Math.min(190, implicitWidth)
                variant: "text"
                iconName: "folder"
                text: root.model.destinationLabel
                font.pixelSize: Math.round(14 * root.textScale)
                onClicked: root.model.chooseDestination()
            }
        }
    }
}
