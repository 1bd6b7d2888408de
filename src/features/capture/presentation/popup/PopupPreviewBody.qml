pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Korvel.CapturePopup
import Korvel.Ui

// The selected link: its thumbnail as the height allows, the queue strip
// when several links wait, then its site badge and its title. While a
// result shows below, only the thumbnail and the strip stay.
Item {
    id: body
    required property FloatingCapturePopup popup
    readonly property popupPalette colors: popup.palette
    readonly property popupPreviewEntry preview: popup.selected
    readonly property bool queued: popup.previews.length >= 2
    readonly property bool showThumbnail: popup.compact || queued || height >= 149

    Column {
        id: column
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 0

        Item {
            id: thumbnailBox
            objectName: "capture_popup_thumbnail"
            visible: body.showThumbnail
            readonly property real room: column.height - (body.queued ? 41 : 0)
                                         - (body.popup.compact ? 0 : 12 + badgeRow.height + 8 + titleBlock.height)
            width: Math.max(0, Math.min(column.width, room * 16 / 9))
            height: width * 9 / 16
            anchors.horizontalCenter: parent.horizontalCenter

            Rectangle {
                id: fallback
                anchors.fill: parent
                radius: 8
                color: body.colors.placeholder
                visible: picture.status !== Image.Ready
                AppBusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: picture.status === Image.Loading
                    strokeWidth: 2
                    color: body.colors.utilityAction
                }
                AppIcon {
                    anchors.centerIn: parent
                    visible: picture.status !== Image.Loading
                    name: "movie"
                    size: 36
                    color: body.colors.textMuted
                }
            }
            Image {
                id: picture
                property string currentUrl: body.preview.thumbnailUrl
                property bool fellBack: false
                anchors.fill: parent
                source: currentUrl
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 640
                sourceSize.height: 360
                visible: picture.status === Image.Ready
                onStatusChanged: {
                    if (picture.status !== Image.Error || picture.fellBack)
                        return
                    picture.fellBack = true
                    const next = FloatingCapturePopup.thumbnailFallback(picture.currentUrl)
                    if (next.length > 0)
                        Qt.callLater(function () { picture.currentUrl = next })
                }
                Connections {
                    target: body
                    function onPreviewChanged() {
                        if (picture.currentUrl === body.preview.thumbnailUrl && !picture.fellBack)
                            return
                        picture.fellBack = false
                        picture.currentUrl = body.preview.thumbnailUrl
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: body.popup.thumbnailClick()
            }
        }

        Item {
            width: 1
            height: body.queued ? 8 : 0
        }

        Rectangle {
            id: strip
            objectName: "capture_popup_queue"
            visible: body.queued
            width: column.width
            height: 33
            radius: 8
            color: Qt.rgba(body.colors.raised.r, body.colors.raised.g, body.colors.raised.b, 0.64)
            border.color: body.colors.border

            ListView {
                anchors.left: parent.left
                anchors.right: position.left
                anchors.leftMargin: 4
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                height: 27
                orientation: ListView.Horizontal
                spacing: 4
                clip: true
                model: body.popup.previews
                delegate: Rectangle {
                    id: thumb
                    required property popupPreviewEntry modelData
                    required property int index
                    objectName: "capture_popup_queue_item_" + index
                    width: 32
                    height: 25
                    radius: 6
                    color: "transparent"
                    border.width: 2
                    border.color: thumb.index === body.popup.selectedIndex ? body.colors.utilityAction : "transparent"
                    Rectangle {
                        anchors.centerIn: parent
                        width: 28
                        height: 21
                        radius: 4
                        color: body.colors.placeholder
                        clip: true
                        Image {
                            id: thumbPicture
                            anchors.fill: parent
                            source: thumb.modelData.thumbnailUrl
                            sourceSize.width: 56
                            sourceSize.height: 42
                            asynchronous: true
                            fillMode: Image.PreserveAspectCrop
                            visible: thumbPicture.status === Image.Ready
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: body.popup.selectQueueItem(thumb.index)
                    }
                }
            }
            Text {
                id: position
                objectName: "capture_popup_queue_position"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: body.popup.queuePosition
                textFormat: Text.PlainText
                color: body.colors.textSecondary
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
        }

        Item {
            width: 1
            height: !body.popup.compact && body.showThumbnail ? 12 : 0
        }

        Row {
            id: badgeRow
            visible: !body.popup.compact
            spacing: 6
            Rectangle {
                objectName: "capture_popup_badge"
                width: badgeText.implicitWidth + 12
                height: badgeText.implicitHeight + 4
                radius: 4
                color: body.colors.utilitySoft
                border.color: body.colors.utilityBorder
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: body.preview.badge
                    textFormat: Text.PlainText
                    color: body.colors.utilityAction
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                visible: text.length > 0
                text: body.preview.typeLabel
                textFormat: Text.PlainText
                color: body.colors.textSecondary
                font.pixelSize: 14
            }
        }

        Item {
            width: 1
            height: body.popup.compact ? 0 : 8
        }

        Column {
            id: titleBlock
            visible: !body.popup.compact
            width: column.width
            spacing: 4
            Text {
                objectName: "capture_popup_title"
                width: parent.width
                text: body.preview.title
                textFormat: Text.PlainText
                color: body.colors.textPrimary
                font.pixelSize: 16
                font.weight: Font.DemiBold
                lineHeight: 1.35
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                visible: text.length > 0
                text: body.preview.uploader
                textFormat: Text.PlainText
                color: body.colors.textSecondary
                font.pixelSize: 14
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
