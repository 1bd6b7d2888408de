import QtQuick
import QtQuick.Window
import Korvel.Theme
import Korvel.Ui
import Korvel.Player
import Korvel.Studio

// A larger player of the input's picture, mirrored and then turned as the
// tool says, with the tool's layer over it. Made for one path.
Column {
    id: root
    objectName: "studio-video-stage"
    required property StudioPreviewSource source
    required property string path
    // Width over height of the stage, as turned.
    property real stageAspect: 16 / 9
    property int quarterTurns: 0
    property bool flipH: false
    property bool flipV: false
    property int seekToken: 0
    property real seekMs: 0
    // The tool's layer over the picture, shown once the file is open; it fills the stage.
    default property alias overlay: overlayLayer.data
    readonly property StudioPreviewPlayer preview: previewPlayer
    readonly property Item stage: stageArea
    signal positionReported(real ms)
    spacing: 8

    StudioPreviewPlayer {
        id: previewPlayer
        source: root.source
        path: root.path
        seekToken: root.seekToken
        seekMs: root.seekMs
        onPositionReported: (ms) => root.positionReported(ms)
    }
    onVisibleChanged: if (!visible) previewPlayer.pause()

    Item {
        width: parent.width
        height: stageArea.height
        Rectangle {
            id: stageArea
            objectName: "studio-stage"
            readonly property real aspect: root.stageAspect > 0 ? root.stageAspect : 16 / 9
            readonly property real tallest: (root.Window.height > 0 ? root.Window.height : 800) * 0.6
            width: Math.min(parent.width, tallest * aspect)
            height: width / aspect
            anchors.horizontalCenter: parent.horizontalCenter
            radius: 12
            color: "black"
            clip: true
            AppBusyIndicator {
                objectName: "studio-preview-waiting"
                anchors.centerIn: parent
                visible: !previewPlayer.ready
                width: 22
                height: 22
                strokeWidth: 2
                color: Theme.roles.textMuted
            }
            MpvVideoItem {
                id: picture
                objectName: "studio-stage-video"
                readonly property bool sideways: root.quarterTurns % 2 !== 0
                anchors.centerIn: parent
                width: sideways ? parent.height : parent.width
                height: sideways ? parent.width : parent.height
                visible: previewPlayer.ready
                player: root.preview.player
                // Mirrored first, then turned, as the output will be.
                transform: [
                    Scale {
                        origin.x: picture.width / 2
                        origin.y: picture.height / 2
                        xScale: root.flipH ? -1 : 1
                        yScale: root.flipV ? -1 : 1
                    },
                    Rotation {
                        origin.x: picture.width / 2
                        origin.y: picture.height / 2
                        angle: (root.quarterTurns % 4) * 90
                    }
                ]
            }
            Item {
                id: overlayLayer
                anchors.fill: parent
                visible: previewPlayer.ready
            }
        }
    }
    StudioPreviewControls {
        width: parent.width
        preview: previewPlayer
        playIconSize: 28
    }
}
