import QtQuick
import QtQuick.Controls.Basic
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The adjustments tool: brightness, contrast, saturation and gamma.
QuickEditCard {
    id: card
    required property AdjustmentsPanelState panel

    Item {
        width: parent.width
        height: reset.implicitHeight
        AppText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.text("converter.enhance.adjustments")
            color: Theme.palette.darkLightText
            textStyle: Theme.type.titleSmall
        }
        QuickEditChip {
            id: reset
            objectName: "quick_edit_adjust_reset"
            anchors.right: parent.right
            text: L10n.tr.text("converter.enhance.reset")
            onClicked: card.panel.reset()
        }
    }
    Repeater {
        model: card.panel.rows
        Row {
            id: row
            required property quickEditAdjustmentRow modelData
            required property int index
            width: parent.width
            height: 24
            AppText {
                width: 80
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: L10n.tr.text(row.modelData.label)
                color: Theme.palette.darkMetaText
            }
            Slider {
                id: rowSlider
                objectName: "quick_edit_adjust_" + row.modelData.key
                width: parent.width - 124
                height: 24
                from: row.modelData.from
                to: row.modelData.to
                value: row.modelData.shown
                onMoved: card.panel.move(row.index, rowSlider.value) // qmllint disable unqualified
            }
            AppText {
                width: 44
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignRight
                text: row.modelData.text
                color: Theme.palette.brand
            }
        }
    }
}
