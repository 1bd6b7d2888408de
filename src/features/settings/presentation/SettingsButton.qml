import QtQuick
import Korvel.Theme
import Korvel.Ui

// The button of the settings pages and their dialogs: the accent colours
// and the card radius.
AppButton {
    cornerRadius: Theme.pageControls.buttonRadius
    fillColor: Theme.pageControls.accent
    labelColor: Theme.pageControls.onAccent
    foreground: filled ? labelColor : Theme.pageControls.accent
}
