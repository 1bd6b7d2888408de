import QtQuick
import QtQuick.Layouts
import Korvel.DownloadDetail
import Korvel.L10n
import Korvel.Player
import Korvel.Theme
import Korvel.Ui

// The embedded player of a finished download: the video or the artwork, the
// controls and the file name; a skeleton while it starts, and a card while
// it cannot play here (an error, another surface holding the media, a file
// it cannot show). An image shows itself.
ColumnLayout {
    id: body
    objectName: "right_panel_player"
    required property PanelPlayerModel model
    // The height of the panel's scrolling area, for the tabs.
    property real availableHeight: 0
    spacing: 0

    // The whole column rebuilds only when what it shows changes; position
    // ticks reach the controls alone.
    Loader {
        Layout.fillWidth: true
        sourceComponent: {
            switch (body.model.view) {
            case PanelPlayerModel.Player: return playerView
            case PanelPlayerModel.Skeleton: return skeleton
            case PanelPlayerModel.Image: return imageView
            default: return statusCard
            }
        }
    }

    // qmllint disable unqualified
    Component {
        id: playerView
        ColumnLayout {
            id: player
            spacing: 0
            focus: true
            Keys.onPressed: function (event) {
                event.accepted = body.model.handleKey(event.key, event.isAutoRepeat)
            }
            Component.onCompleted: forceActiveFocus()
            TapHandler {
                onTapped: player.forceActiveFocus()
            }

            Rectangle {
                objectName: "right_panel_media"
                Layout.fillWidth: true
                Layout.preferredHeight: width * 9 / 16
                color: body.model.isVideo ? "black" : Theme.scheme.surface
                border.width: body.model.isVideo ? 0 : 1
                border.color: Theme.roles.border
                radius: body.model.isVideo ? 0 : Theme.radius.card
                clip: true
                MpvVideoItem {
                    objectName: "right_panel_video"
                    anchors.fill: parent
                    visible: body.model.isVideo
                    player: body.model.isVideo ? body.model.player as MpvPlayer : null
                }
                PanelAudioArtwork {
                    anchors.fill: parent
                    visible: !body.model.isVideo
                    thumbnail: body.model.thumbnailUrl
                    fallbackThumbnail: body.model.fallbackThumbnailUrl
                    playing: body.model.playing
                }
                Rectangle {
                    anchors.fill: parent
                    color: "transparent"
                    visible: player.activeFocus
                    border.width: 1.5
                    border.color: Theme.roles.focus
                    radius: parent.radius
                }
            }
            Item { Layout.preferredHeight: 16 }
            PanelPlayerControls {
                Layout.fillWidth: true
                model: body.model
            }
            Item { Layout.preferredHeight: 8 }
            AppText {
                objectName: "right_panel_file_name"
                Layout.fillWidth: true
                text: body.model.fileName
                textFormat: Text.PlainText
                color: Theme.roles.textMuted
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                maximumLineCount: 2
            }
            Item {
                Layout.preferredHeight: 16
                visible: body.model.tabs !== null
            }
            Loader {
                Layout.fillWidth: true
                active: body.model.tabs !== null
                visible: active
                sourceComponent: PanelTabs {
                    model: body.model.tabs
                    availableHeight: body.availableHeight
                }
            }
        }
    }
    Component {
        id: skeleton
        Shimmer {
            objectName: "right_panel_player_skeleton"
            duration: 1500
            ColumnLayout {
                width: body.width
                spacing: 12
                SkeletonBox {
                    Layout.fillWidth: true
                    Layout.preferredHeight: width * 9 / 16
                    SkeletonCircle {
                        anchors.centerIn: parent
                        size: 42
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    SkeletonCircle { size: 44 }
                    SkeletonLine { Layout.fillWidth: true; height: 8; lineWidth: -1 }
                    SkeletonBox { Layout.preferredWidth: 42; Layout.preferredHeight: 18 }
                    SkeletonCircle { size: 32 }
                }
                SkeletonLine { Layout.fillWidth: true }
                SkeletonLine { lineWidth: 180 }
            }
        }
    }
    Component {
        id: imageView
        ColumnLayout {
            spacing: 16
            Rectangle {
                objectName: "right_panel_image"
                Layout.fillWidth: true
                Layout.preferredHeight: width * 9 / 16
                color: Theme.scheme.surface
                Image {
                    anchors.fill: parent
                    source: body.model.fileUrl
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    // A huge picture decodes only as large as its box.
                    sourceSize.width: width * Screen.devicePixelRatio
                    sourceSize.height: height * Screen.devicePixelRatio
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: body.model.openImage()
                }
            }
            RowLayout {
                spacing: 8
                AppIcon { name: "open_in_full"; size: 18; color: Theme.roles.textMuted }
                AppText {
                    text: L10n.tr.text("home.carouselClickHint")
                    color: Theme.roles.textMuted
                }
            }
        }
    }
    Component {
        id: statusCard
        PanelPlayerCard {
            model: body.model
        }
    }
    // qmllint enable unqualified
}
