import QtQuick
import Korvel.Theme
import Korvel.Ui

// A tab with nothing to list: an icon and why.
Item {
    id: empty
    property string icon
    property string message

    Column {
        anchors.centerIn: parent
        width: parent.width - 32
        spacing: 8
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: empty.icon
            size: 32
            color: Theme.roles.textMuted
        }
        AppText {
            width: parent.width
            text: empty.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.roles.textMuted
        }
    }
}
