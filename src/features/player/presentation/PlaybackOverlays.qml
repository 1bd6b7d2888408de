import QtQuick
import Korvel.Player

// The players above the shell's content: the floating video at the
// bottom-right corner and the full player over everything.
Item {
    id: overlays
    required property FloatingVideoHost host

    FloatingVideoPlayer {
        host: overlays.host
        visible: overlays.host.shown
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
    }

    // The full player exists only while it is open.
    Loader {
        anchors.fill: parent
        active: overlays.host.fullPlayer !== null
        sourceComponent: VideoPlayerScreen {
            host: overlays.host // qmllint disable unqualified
        }
    }
}
