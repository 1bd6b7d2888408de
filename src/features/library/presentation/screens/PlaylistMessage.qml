import QtQuick
import Korvel.Theme
import Korvel.Ui

// A centred note in place of a list: an icon, the message and, when given,
// one action.
Column {
    id: message
    property string iconName
    property string text
    property string actionLabel
    signal action()
    spacing: 8

    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: message.iconName
        size: 42
        color: Theme.roles.textSecondary
    }
    AppText {
        anchors.horizontalCenter: parent.horizontalCenter
        text: message.text
        color: Theme.roles.textSecondary
    }
    Item {
        width: 1
        height: 8
        visible: message.actionLabel.length > 0
    }
    AppButton {
        objectName: "playlist-message-action"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: message.actionLabel.length > 0
        text: message.actionLabel
        onClicked: message.action()
    }
}
