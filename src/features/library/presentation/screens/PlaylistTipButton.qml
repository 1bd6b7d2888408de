import QtQuick
import Korvel.Ui

// An icon button whose name shows as a tooltip while hovered.
AppIconButton {
    id: button
    property string tip
    Accessible.name: tip
    AppToolTip {
        visible: button.hovered && button.tip.length > 0
        text: button.tip
    }
}
