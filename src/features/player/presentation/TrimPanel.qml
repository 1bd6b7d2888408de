import QtQuick
import QtQuick.Controls.Basic
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The trim tool: the kept window by a range slider, two time fields and
// four quick buttons.
QuickEditCard {
    id: card
    required property TrimPanelState panel

    DurationTexts {
        id: durations
    }
    Item {
        width: parent.width
        height: title.implicitHeight
        AppText {
            id: title
            anchors.left: parent.left
            text: L10n.tr.text("converter.enhance.trimCut")
            color: Theme.palette.darkLightText
            textStyle: Theme.type.titleSmall
        }
        AppText {
            objectName: "quick_edit_trim_length"
            anchors.right: parent.right
            text: durations.text(card.panel.length)
            color: Theme.palette.brand
        }
    }
    RangeSlider {
        id: slider
        objectName: "quick_edit_trim_slider"
        visible: card.panel.upperBound > 0
        width: parent.width
        height: 32
        from: 0
        to: Math.max(1, card.panel.upperBound)
        // Both thumbs at once, after the track's end is known.
        function follow() { if (card.panel) setValues(card.panel.shownStart, card.panel.shownEnd) }
        Component.onCompleted: follow()
        onToChanged: follow()
        first.onMoved: card.panel.moveSlider(first.value, second.value)
        second.onMoved: card.panel.moveSlider(first.value, second.value)
        Connections {
            target: card.panel
            function onWindowChanged() { slider.follow() }
        }
    }
    Row {
        width: parent.width
        spacing: 8
        Repeater {
            model: ListModel {
                ListElement { labelKey: "converter.enhance.trimStart"; start: true }
                ListElement { labelKey: "converter.enhance.trimEnd"; start: false }
            }
            Column {
                id: timeColumn
                required property string labelKey
                required property bool start
                width: (parent.width - 8) / 2
                spacing: 4
                AppText {
                    text: L10n.tr.text(timeColumn.labelKey)
                    color: Theme.palette.darkMetaText
                    textStyle: Theme.type.bodySmall
                }
                TrimTimeField {
                    objectName: timeColumn.start ? "quick_edit_trim_start" : "quick_edit_trim_end"
                    width: parent.width
                    caption: L10n.tr.text(timeColumn.labelKey)
                    panel: card.panel // qmllint disable unqualified
                    start: timeColumn.start
                    shown: timeColumn.start ? card.panel.startText : card.panel.endText // qmllint disable unqualified
                }
            }
        }
    }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: ListModel {
                ListElement { labelKey: "converter.enhance.trimFirst30"; quick: TrimPanelState.First30 }
                ListElement { labelKey: "converter.enhance.trimFirst60"; quick: TrimPanelState.First60 }
                ListElement { labelKey: "converter.enhance.trimLast30"; quick: TrimPanelState.Last30 }
                ListElement { labelKey: "converter.enhance.trimReset"; quick: TrimPanelState.Reset }
            }
            QuickEditChip {
                id: quickChip
                required property string labelKey
                required property int quick
                text: L10n.tr.text(labelKey)
                onClicked: card.panel.applyQuick(quickChip.quick) // qmllint disable unqualified
            }
        }
    }
}
