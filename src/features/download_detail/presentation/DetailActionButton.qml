import QtQuick
import Korvel.Theme
import Korvel.Ui

// One command of a status card: filled when primary, otherwise outlined,
// in the error colour when it destroys something.
AppButton {
    id: button
    required property var action
    text: action.label
    iconName: action.icon
    iconSize: 16
    variant: action.primary ? "filled" : "outlined"
    foreground: action.primary ? labelColor : action.destructive ? Theme.roles.danger : Theme.roles.text
    borderColor: action.destructive ? Theme.withAlpha(Theme.roles.danger, 0.56)
                                    : Theme.highContrast ? Theme.roles.outline : Theme.tone.border
}
