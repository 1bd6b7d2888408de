import QtQuick
import Korvel.Theme

// The button of a settings action that destroys data: label and icon in
// the danger colour, the muted colour while disabled. Outlined, its outline
// is the danger colour at 64 % (the border colour while disabled); as a
// compact text button it has none. The keyboard focus ring is the button's own.
SettingsButton {
    id: button
    variant: "outlined"
    opacity: 1
    foreground: enabled ? Theme.roles.danger : Theme.roles.textMuted
    borderColor: enabled ? Qt.alpha(Theme.roles.danger, 0.64) : Theme.roles.border
}
