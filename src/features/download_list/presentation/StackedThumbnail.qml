pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.DownloadList

// A group's stacked thumbnail: plain depth layers for members the card does
// not hold, or the second and third members peeking out, then the
// representative picture with the kind badge and the count chip.
Item {
    id: stack
    required property groupCardValues values
    readonly property string groupId: values.groupId
    property real radius: 6

    objectName: "download_group_thumbnail_" + groupId

    component Layer: Item {
        id: layer
        property string url
        property string fallbackUrl
        Rectangle {
            anchors.fill: parent
            visible: layer.url.length === 0
            radius: 6
            color: Qt.rgba(stack.values.statusColor.r, stack.values.statusColor.g, stack.values.statusColor.b,
                           Theme.dark ? 0.08 : 0.1)
            MaterialIcon {
                anchors.centerIn: parent
                name: stack.values.kindIcon
                size: 32
                color: Theme.dark ? Theme.palette.homeDarkTextSecondary : Theme.roles.textSecondary
            }
        }
        AppCachedImage {
            anchors.fill: parent
            visible: layer.url.length > 0
            url: layer.url
            identity: stack.groupId
            fallbackUrl: layer.fallbackUrl
            fillMode: Image.PreserveAspectFit
            backgroundColor: "black"
            borderRadius: stack.radius
        }
    }
    component Depth: Rectangle {
        property bool far: false
        radius: 6
        color: far ? Theme.roles.surface3 : Theme.roles.surface2
        border.width: 1
        border.color: Qt.rgba(Theme.roles.outline.r, Theme.roles.outline.g, Theme.roles.outline.b, far ? 0.38 : 0.6)
    }

    Depth {
        objectName: "download_group_tiktok_depth_far_" + stack.groupId
        visible: stack.values.neutralDepth
        far: true
        x: 8
        y: 4
        width: stack.width - 12
        height: stack.height - 7
    }
    Layer {
        visible: stack.values.hasBack
        x: 8
        y: 4
        width: stack.width - 8
        height: stack.height - 5
        url: stack.values.backThumbnail
        fallbackUrl: stack.values.backFallback
    }
    Depth {
        objectName: "download_group_tiktok_depth_near_" + stack.groupId
        visible: stack.values.neutralDepth
        x: 4
        y: 2
        width: stack.width - 10
        height: stack.height - 6
    }
    Layer {
        visible: stack.values.hasMiddle
        x: 4
        y: 2
        width: stack.width - 8
        height: stack.height - 5
        url: stack.values.middleThumbnail
        fallbackUrl: stack.values.middleFallback
    }
    Layer {
        width: stack.width - 8
        height: stack.height - 5
        url: stack.values.mainThumbnail
        fallbackUrl: stack.values.mainFallback
    }
    Rectangle {
        objectName: "download_group_source_overlay_" + stack.groupId
        visible: stack.values.kindBadge
        anchors.left: parent.left
        anchors.leftMargin: 4
        y: 4
        width: badgeIcon.width + 4
        height: badgeIcon.height + 4
        radius: Theme.radius.card
        color: Qt.rgba(0, 0, 0, 0.6)
        MaterialIcon {
            id: badgeIcon
            anchors.centerIn: parent
            name: stack.values.kindIcon
            size: 14
            color: "white"
        }
    }
    Rectangle {
        anchors.right: parent.right
        anchors.rightMargin: 12
        y: 4
        height: 22
        width: Math.max(22, chipText.implicitWidth + 12)
        radius: 11
        color: stack.values.kindColor
        Text {
            id: chipText
            anchors.centerIn: parent
            text: stack.values.countText
            font.pixelSize: 11
            font.weight: Font.DemiBold
            color: stack.values.countTextColor
        }
    }
}
