import QtQuick
import Korvel.L10n
import Korvel.Ui

// The close button of the home screen's banners.
AppIconButton {
    id: button
    implicitWidth: 32
    implicitHeight: 32
    iconName: "close"
    iconSize: 17
    opacity: 0.6
    Accessible.name: L10n.tr.text("common.close")
    AppToolTip {
        visible: button.hovered
        text: L10n.tr.text("common.close")
    }
}
