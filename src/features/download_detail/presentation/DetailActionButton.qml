import QtQuick
import Korvel.DownloadDetail
import Korvel.Theme
import Korvel.Ui

// One command of a status card: filled when primary, otherwise outlined,
// in the error colour when it destroys something.
AppButton {
    id: button
    required property detailCardButton entry
    text: entry.label
    iconName: entry.icon
    iconSize: 16
    variant: entry.primary ? "filled" : "outlined"
    foreground: entry.primary ? labelColor : entry.destructive ? Theme.roles.danger : Theme.roles.text
    borderColor: entry.destructive ? Theme.withAlpha(Theme.roles.danger, 0.56)
                                    : Theme.highContrast ? Theme.roles.outline : Theme.tone.border
}
