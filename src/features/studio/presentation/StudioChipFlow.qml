pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// A wrapping row of chips, one chosen.
Flow {
    id: flow
    property list<studioChoice> choices
    signal chosen(string value)
    spacing: 8
    Repeater {
        model: flow.choices
        delegate: AppChip {
            required property studioChoice modelData
            objectName: "studio-chip-" + modelData.value
            text: modelData.plain ? modelData.label : L10n.tr.text(modelData.label)
            checked: modelData.selected
            onClicked: flow.chosen(modelData.value)
        }
    }
}
