pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.DownloadList

// Up to three distinct pictures of an execution's items, the first on top;
// a tile with the playlist symbol where a picture is missing.
Item {
    id: stack
    required property string executionId
    required property list<string> addresses
    property string fallbackIcon: "playlist_play"

    objectName: "playlist-execution-thumbnails-" + executionId

    component Tile: Rectangle {
        radius: 6
        color: Theme.roles.surface2
        MaterialIcon {
            anchors.centerIn: parent
            name: stack.fallbackIcon
            size: 32
            color: Theme.tone.muted
        }
    }

    Tile {
        visible: stack.addresses.length === 0
        width: stack.width - 8
        height: stack.height - 5
    }
    Repeater {
        model: stack.addresses.length
        Item {
            id: layer
            required property int index
            readonly property int depth: stack.addresses.length - 1 - index
            objectName: depth === 0 ? "playlist-execution-thumbnail-front-" + stack.executionId
                                    : "playlist-execution-thumbnail-layer-" + stack.executionId + "-" + depth
            x: 4 * depth
            y: 2 * depth
            width: stack.width - 8
            height: stack.height - 5
            Tile {
                anchors.fill: parent
                visible: picture.failed
            }
            AppCachedImage {
                id: picture
                anchors.fill: parent
                url: stack.addresses[layer.depth]
                identity: stack.executionId
                fillMode: Image.PreserveAspectFit
                backgroundColor: "black"
                borderRadius: 6
            }
        }
    }
}
