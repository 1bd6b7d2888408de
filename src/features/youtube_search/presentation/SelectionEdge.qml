import QtQuick
import Korvel.Theme

// The brand's 3 px bar on the leading edge of a selected row.
Rectangle {
    property bool shown: false
    anchors.left: parent.left
    anchors.top: parent.top
    anchors.bottom: parent.bottom
    width: 3
    color: shown ? Theme.roles.accent : "transparent"
}
