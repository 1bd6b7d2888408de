import QtQuick
import Korvel.Theme
import Korvel.Ui

// The chevron at the end of a row that opens something; it points along the
// reading direction.
AppIcon {
    name: LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
    size: 20
    color: Theme.roles.textMuted
}
