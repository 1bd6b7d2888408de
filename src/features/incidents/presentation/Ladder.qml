import QtQuick
import QtQuick.Layouts
import Korvel.Incidents
import Korvel.Theme
import Korvel.Ui

// How far the fix has come: steps done, the current one and those ahead;
// a single line for an incident that can't be fixed.
ColumnLayout {
    id: ladder
    required property list<incidentLadderStep> steps
    spacing: 2

    // The delegate reads the ladder by id, which the linter of Qt 6.4 cannot follow.
    // qmllint disable unqualified
    Repeater {
        model: ladder.steps
        delegate: RowLayout {
            id: step
            required property incidentLadderStep modelData
            readonly property string mark: modelData.mark
            spacing: 6
            AppIcon {
                visible: step.mark !== "only"
                name: step.mark === "done" ? "check_circle" : step.mark === "current" ? "radio_button_checked"
                                                                                      : "radio_button_unchecked"
                size: 16
                color: step.mark === "open" ? Theme.roles.textMuted : Theme.roles.accent
            }
            AppText {
                text: step.modelData.label
                textStyle: Theme.type.bodySmall
                weight: step.mark === "current" ? Font.DemiBold : Font.Normal
                color: step.mark === "open" ? Theme.roles.textMuted : Theme.roles.text
            }
        }
    }
    // qmllint enable unqualified
}
