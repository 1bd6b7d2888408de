import QtQuick
import Korvel.Theme
import Korvel.Ui

// The switch of the settings pages: on, an accent thumb on the accent at
// 34 %; off, an on-surface-variant thumb on the third surface; no outline
// but the keyboard focus ring.
BrandSwitch {
    activeColor: Qt.alpha(Theme.roles.accent, 0.34)
    activeThumbColor: Theme.roles.accent
    offOutlineColor: Theme.roles.surface3
}
