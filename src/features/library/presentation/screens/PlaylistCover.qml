import QtQuick
import Korvel.Theme
import Korvel.Ui

// The inline components read the ids of this file, which the linter of Qt 6.4 takes as unknown there.
// qmllint disable unqualified

// Two 16:9 layers, the second thumbnail behind and 8 down and right of the
// first, with the member count in a badge.
Item {
    id: cover
    property string primaryThumbnail
    property string secondaryThumbnail
    property int itemCount
    readonly property real layerWidth: width - 8
    implicitWidth: 112
    height: 8 + layerWidth * 9 / 16

    component Layer: Rectangle {
        id: layer
        property string thumbnail
        width: cover.layerWidth
        height: cover.layerWidth * 9 / 16
        radius: 5
        color: Theme.roles.surface3
        border.width: 1
        border.color: Theme.roles.border
        clip: true
        AppIcon {
            anchors.centerIn: parent
            name: "playlist_play"
            color: Theme.roles.textSecondary
            visible: image.status !== Image.Ready
        }
        Image {
            id: image
            anchors.fill: parent
            source: layer.thumbnail
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
            visible: layer.thumbnail.length > 0 && status === Image.Ready
        }
    }

    Layer {
        x: 8
        y: 8
        thumbnail: cover.secondaryThumbnail
        opacity: 0.85
    }
    Layer {
        thumbnail: cover.primaryThumbnail
    }
    Rectangle {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.rightMargin: 12
        anchors.bottomMargin: 12
        width: badge.implicitWidth + 12
        height: badge.implicitHeight + 6
        radius: 5
        color: Qt.rgba(0, 0, 0, 0.82)
        Row {
            id: badge
            anchors.centerIn: parent
            spacing: 3
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "playlist_play"
                size: 14
                color: "white"
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: cover.itemCount
                textStyle: Theme.type.labelSmall
                weight: Font.DemiBold
                color: "white"
            }
        }
    }
}
