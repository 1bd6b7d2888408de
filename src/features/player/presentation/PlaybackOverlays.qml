import QtQuick
import Korvel.Player

// The players above the shell's content: the floating video and the audio
// mini player wherever they were dragged, and the full-window audio, video
// and image screens over everything.
Item {
    id: overlays
    required property FloatingVideoHost host

    FloatingVideoPlayer {
        host: overlays.host
        visible: overlays.host.shown
        areaWidth: overlays.width
        areaHeight: overlays.height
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

    // The video player's quick-edit panel while its edit mode is on; the
    // panel's close is the screen's own edit switch.
    Loader {
        anchors.fill: parent
        active: overlays.host.videoScreen !== null && overlays.host.videoScreen.editOverlayOpen
        sourceComponent: QuickEditOverlay {
            edit: overlays.host.quickEdit // qmllint disable unqualified
            fullscreen: overlays.host.videoScreen.fullscreen // qmllint disable unqualified
            onCloseRequested: overlays.host.videoScreen.handleKey(Qt.Key_E, "e", 0, false) // qmllint disable unqualified
        }
    }

    // The full-window image viewer exists only while it is open.
    Loader {
        anchors.fill: parent
        active: overlays.host.imageViewer !== null
        sourceComponent: ImageViewerScreen {
            model: overlays.host.imageViewer // qmllint disable unqualified
        }
    }
}
