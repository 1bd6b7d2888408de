import QtQuick
import Korvel.Theme
import Korvel.Ui

// The channel panel's picture: a square with the brand's card corners, a
// faint person on a surface while there is no picture, it loads or it fails.
Item {
    id: avatar
    required property string url

    implicitWidth: 92
    implicitHeight: 92

    AppCachedImage {
        anchors.fill: parent
        url: avatar.url.trim()
        borderRadius: Theme.radius.card
        backgroundColor: Theme.roles.surface2
        errorView: placeholder
    }
    Component {
        id: placeholder
        Rectangle {
            radius: Theme.radius.card
            color: Theme.roles.surface2
            AppIcon {
                anchors.centerIn: parent
                name: "person"
                size: parent.width * 0.43
                opacity: 0.25
            }
        }
    }
}
