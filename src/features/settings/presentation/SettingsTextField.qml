import Korvel.Theme
import Korvel.Ui

// The text field of the settings pages and their dialogs: filled, 12 px of
// inner space, and a border that turns to the focus colour on focus.
AppTextField {
    leftPadding: Theme.pageControls.fieldPadding
    rightPadding: Theme.pageControls.fieldPadding
    fillColor: Theme.pageControls.fieldFill
    borderColor: Theme.pageControls.fieldBorder
    focusBorderColor: Theme.pageControls.fieldFocusBorder
}
