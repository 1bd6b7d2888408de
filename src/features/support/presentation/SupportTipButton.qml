import QtQuick
import Korvel.Ui

// An icon button that names its action in a tooltip and to screen readers.
AppIconButton {
    id: button
    property string tip
    Accessible.name: button.tip
    AppToolTip {
        visible: button.hovered
        text: button.tip
    }
}
