import QtQuick
import Korvel.CommandBar
import Korvel.Theme
import Korvel.Ui

// A 112 by 62 thumbnail; a source draws as a stack of cards. A blank or
// broken address shows the fallback icon.
Item {
    id: root
    property string url
    property bool stacked: false

    width: 112
    height: 62

    Rectangle {
        visible: root.stacked
        x: 10
        width: 92
        height: 48
        radius: 4
        color: Theme.roles.text
        opacity: 0.10
    }
    Rectangle {
        visible: root.stacked
        x: 5
        y: 5
        width: 98
        height: 50
        radius: 4
        color: Theme.roles.text
        opacity: 0.17
    }
    Rectangle {
        id: frame
        y: root.stacked ? 10 : 0
        width: root.stacked ? 104 : 112
        height: root.stacked ? 52 : 62
        radius: 4
        clip: true
        color: Theme.tone.surface3
        Image {
            id: image
            anchors.fill: parent
            source: root.url
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: status === Image.Ready
        }
        CommandBarIcon {
            visible: image.status !== Image.Ready
            anchors.centerIn: parent
            name: root.stacked ? "playlist_play" : "play_circle"
            size: 22
            color: Theme.roles.textMuted
        }
    }
}
