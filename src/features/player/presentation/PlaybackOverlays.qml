import QtQuick
import Korvel.Player

// The players above the shell's content: the floating video at the
// bottom-right corner, the audio mini player wherever it was dragged, and
// the full-window audio and video players over everything.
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

    // Made when it shows, so it grows into place; a new song keeps it as it is.
    Loader {
        active: overlays.host.audioShown
        sourceComponent: MiniPlayer {
            host: overlays.host // qmllint disable unqualified
            areaWidth: overlays.width // qmllint disable unqualified
            areaHeight: overlays.height // qmllint disable unqualified
        }
    }

    // The full-window audio player, over the floating players.
    Loader {
        anchors.fill: parent
        active: overlays.host.audioScreen !== null
        sourceComponent: AudioPlayerScreen {
            model: overlays.host.audioScreen // qmllint disable unqualified
        }
    }

    // The full-window video player exists only while it is open.
    Loader {
        anchors.fill: parent
        active: overlays.host.videoScreen !== null
        sourceComponent: VideoPlayerScreen {
            model: overlays.host.videoScreen // qmllint disable unqualified
        }
    }
}
