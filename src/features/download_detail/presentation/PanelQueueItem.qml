import QtQuick
import Korvel.Theme
import Korvel.Ui

// One queued download: its thumbnail, title and meta line, and its place in
// the queue (a play mark for the panel's own download, which cannot be tapped).
Rectangle {
    id: item
    required property int index
    required property string title
    required property string meta
    required property string thumbnail
    required property string fallbackThumbnail
    required property bool current
    signal activated(int row)

    objectName: "right_panel_queue_item_" + index
    implicitHeight: Math.max(58, content.implicitHeight + 12)
    radius: 10
    color: current ? Qt.alpha(Theme.roles.accent, 0.08) : "transparent"
    border.width: 1
    border.color: current ? Theme.roles.accent : Qt.alpha(Theme.roles.border, 0.6)
    Behavior on color { ColorAnimation { duration: 300 } }
    Behavior on border.color { ColorAnimation { duration: 300 } }

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 10

        Item {
            id: thumb
            width: 54
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            Rectangle {
                id: placeholder
                anchors.fill: parent
                radius: 6
                color: Qt.alpha(Theme.roles.accent, 0.1)
                AppIcon {
                    anchors.centerIn: parent
                    name: "playlist_play"
                    size: 20
                    color: Theme.roles.accent
                }
            }
            AppCachedImage {
                anchors.fill: parent
                visible: item.thumbnail.length > 0
                url: item.thumbnail
                fallbackUrl: item.fallbackThumbnail
                borderRadius: 6
                errorView: Component { Item {} }
            }
            Rectangle {
                anchors.fill: parent
                visible: item.current
                color: "transparent"
                radius: 6
                border.width: 1.4
                border.color: Theme.roles.accent
            }
        }
        Column {
            width: parent.width - thumb.width - badge.width - 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppText {
                width: parent.width
                text: item.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                weight: item.current ? Font.ExtraBold : Font.DemiBold
            }
            AppText {
                width: parent.width
                text: item.meta
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.roles.textMuted
            }
        }
        Item {
            id: badge
            width: 22
            height: 22
            anchors.verticalCenter: parent.verticalCenter
            AppIcon {
                anchors.centerIn: parent
                visible: item.current
                name: "play_arrow"
                size: 20
                color: Theme.roles.accent
            }
            AppText {
                anchors.centerIn: parent
                visible: !item.current
                text: item.index + 1
                color: Theme.roles.textMuted
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        enabled: !item.current
        cursorShape: Qt.PointingHandCursor
        onClicked: item.activated(item.index)
    }
}
