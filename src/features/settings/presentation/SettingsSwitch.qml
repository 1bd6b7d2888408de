import QtQuick
import Korvel.Theme
import Korvel.Ui

// The switch of the settings pages: on, an accent thumb on the accent at
// 34 %; off, an on-surface-variant thumb on the third surface; no outline
// but the keyboard focus ring.
BrandSwitch {
    activeColor: Theme.pageControls.switchTrackOn
    activeThumbColor: Theme.pageControls.switchThumbOn
    offOutlineColor: Theme.pageControls.switchTrackOff
}
