import Korvel.Theme
import Korvel.Ui

// The radio button of the settings pages and their dialogs: the accent
// colour while selected.
AppRadioButton {
    accentColor: Theme.pageControls.radioSelected
}
