import QtQuick
import Korvel.Ui
import Korvel.L10n

// The full-width run button of a panel.
AppButton {
    id: run
    property bool busy: false
    width: parent ? parent.width : implicitWidth
    enabled: !busy
    iconName: busy ? "" : "play_arrow"
    text: busy ? L10n.tr.text("studio.analyzing") : ""
}
