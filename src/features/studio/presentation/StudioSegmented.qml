pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// One choice out of a few, side by side.
Row {
    id: segmented
    property list<studioChoice> choices
    signal chosen(string value)
    spacing: 6
    Repeater {
        model: segmented.choices
        delegate: AppChip {
            required property studioChoice modelData
            objectName: "studio-choice-" + modelData.value
            text: modelData.plain ? modelData.label : L10n.tr.text(modelData.label)
            checked: modelData.selected
            onClicked: segmented.chosen(modelData.value)
        }
    }
}
