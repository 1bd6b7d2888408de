import QtQuick
import QtQuick.Layouts
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The controls over the picture: close and title on top; the seek bar with
// its A-B and trim marks, the transport, volume, subtitles and tracks, media
// information, cinema mode, screenshot and full screen below.
Item {
    id: overlay
    required property VideoPlayerScreenState model
    // The pointer is on a control: the controls stay.
    signal activity()
    signal mediaInfoRequested()

    // A mark on the seek bar at `at` ms of `span`; none while `at` is negative.
    component SeekMark: Rectangle {
        id: mark
        required property real at
        required property real span
        visible: mark.at >= 0 && mark.span > 0
        x: mark.span > 0 ? mark.at / mark.span * (mark.parent.width - mark.width) : 0
        width: 3
        height: mark.parent.height
    }

    function timeText(ms) {
        const seconds = Math.floor(Math.max(0, ms) / 1000)
        const pad = n => (n < 10 ? "0" : "") + n
        const h = Math.floor(seconds / 3600)
        const m = Math.floor(seconds / 60) % 60
        return (h > 0 ? h + ":" + pad(m) : m) + ":" + pad(seconds % 60)
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 72
        gradient: Gradient {
            GradientStop { position: 0; color: "#99000000" }
            GradientStop { position: 1; color: "transparent" }
        }
    }
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 120
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: "#b3000000" }
        }
    }

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 12
        PlayerControlButton {
            objectName: "video_player_close_button"
            iconName: "arrow_back"
            text: L10n.tr.text("player.close")
            onClicked: overlay.model.close()
            onHoveredChanged: overlay.activity()
        }
        AppText {
            objectName: "video_player_title"
            Layout.fillWidth: true
            elide: Text.ElideRight
            color: "white"
            font.pixelSize: 16
            text: overlay.model.title
        }
    }

    ColumnLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 4

        Item {
            id: seekArea
            Layout.fillWidth: true
            implicitHeight: seekBar.implicitHeight
            // The frame and the chapter under the pointer, above the bar.
            HoverHandler {
                id: seekHover
                onPointChanged: if (hovered && overlay.model.duration > 0)
                    overlay.model.seekPreview.hover(seekArea.hoverMs)
            }
            readonly property real hoverMs: Math.max(0, Math.min(1, seekHover.point.position.x / Math.max(1, width)))
                                            * overlay.model.duration
            Rectangle {
                objectName: "video_player_seek_preview"
                visible: seekHover.hovered && overlay.model.duration > 0
                width: 168
                height: column.implicitHeight + 8
                radius: 6
                color: "#e6000000"
                x: Math.max(0, Math.min(seekArea.width - width, seekHover.point.position.x - width / 2))
                y: -height - 8
                Column {
                    id: column
                    x: 4
                    y: 4
                    spacing: 2
                    Image {
                        width: 160
                        fillMode: Image.PreserveAspectFit
                        visible: overlay.model.seekPreview.showsFrames && overlay.model.seekPreview.frame.length > 0
                        source: overlay.model.seekPreview.frame
                    }
                    AppText {
                        width: 160
                        visible: text.length > 0
                        horizontalAlignment: Text.AlignHCenter
                        elide: Text.ElideRight
                        color: "white"
                        text: overlay.model.seekPreview.chapter
                    }
                    AppText {
                        width: 160
                        horizontalAlignment: Text.AlignHCenter
                        color: "white"
                        text: overlay.timeText(seekArea.hoverMs)
                    }
                }
            }
            // The A-B loop and the trim marks under the seek bar's groove.
            SeekMark { at: overlay.model.abPointA; span: overlay.model.duration; color: "#4fc3f7" }
            SeekMark { at: overlay.model.abPointB; span: overlay.model.duration; color: "#4fc3f7" }
            SeekMark { at: overlay.model.trimStart; span: overlay.model.duration; color: "#ffb74d" }
            SeekMark { at: overlay.model.trimEnd; span: overlay.model.duration; color: "#ffb74d" }
            AppSlider {
                id: seekBar
                objectName: "video_player_seek_bar"
                anchors.left: parent.left
                anchors.right: parent.right
                from: 0
                to: 1
                value: overlay.model.duration >= 1 ? Math.max(0, Math.min(1, overlay.model.position / overlay.model.duration)) : 0
                // Keyframes while dragging, the exact frame where it is let go.
                onMoved: pressed ? overlay.model.scrub(Math.round(value * overlay.model.duration))
                                 : overlay.model.seek(Math.round(value * overlay.model.duration))
                onPressedChanged: if (!pressed) overlay.model.seek(Math.round(value * overlay.model.duration))
                onHoveredChanged: overlay.activity()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            PlayerControlButton {
                objectName: "video_player_play_pause"
                iconName: overlay.model.playing ? "pause" : "play_arrow"
                text: L10n.tr.text(overlay.model.playing ? "player.pause" : "player.play")
                onClicked: overlay.model.togglePlayPause()
            }
            PlayerControlButton {
                objectName: "video_player_mute"
                iconName: overlay.model.volume <= 0 ? "volume_off" : "volume_up"
                text: L10n.tr.text("player.toggleMute")
                onClicked: overlay.model.changeVolume(overlay.model.volume > 0 ? 0 : 1)
            }
            AppSlider {
                objectName: "video_player_volume"
                Layout.preferredWidth: 96
                from: 0
                to: 1
                value: overlay.model.volume
                onMoved: overlay.model.changeVolume(value)
            }
            AppText {
                objectName: "video_player_time"
                color: "white"
                text: overlay.timeText(overlay.model.position) + " / " + overlay.timeText(overlay.model.duration)
            }
            AppText {
                objectName: "video_player_trim_badge"
                visible: overlay.model.trimMode
                color: "#ffb74d"
                text: L10n.tr.text("player.trim.mode")
            }
            Item { Layout.fillWidth: true }
            PlayerControlButton {
                id: subtitleButton
                objectName: "video_player_subtitles"
                iconName: "captions"
                opacity: overlay.model.subtitles.subtitlesOn ? 1 : 0.6
                text: L10n.tr.text("player.subtitlesAndAudio")
                onClicked: trackMenu.open()
                onHoveredChanged: overlay.activity()
                VideoTrackMenu {
                    id: trackMenu
                    controller: overlay.model.subtitles
                    x: parent.width - width
                    y: -height - 8
                    onClosed: overlay.activity()
                }
            }
            PlayerControlButton {
                objectName: "video_player_media_info"
                iconName: "info"
                text: L10n.tr.text("mediaInfo.title")
                onClicked: overlay.mediaInfoRequested()
            }
            PlayerControlButton {
                objectName: "video_player_screenshot"
                iconName: "camera_alt"
                text: L10n.tr.text("player.controls.screenshotTooltip")
                onClicked: overlay.model.captureScreenshot()
            }
            PlayerControlButton {
                objectName: "video_player_cinema"
                iconName: "movie"
                text: L10n.tr.text("player.controls.cinemaModeTooltip")
                onClicked: overlay.model.toggleCinemaMode()
            }
            PlayerControlButton {
                objectName: "video_player_edit"
                iconName: "edit"
                text: L10n.tr.text("player.controls.editTooltip")
                onClicked: overlay.model.handleKey(Qt.Key_E, "e", 0, false)
            }
            PlayerControlButton {
                objectName: "video_player_fullscreen"
                iconName: overlay.model.fullscreen ? "close" : "open_in_full"
                text: L10n.tr.text(overlay.model.fullscreen ? "player.exitFullscreen" : "player.fullscreen")
                onClicked: overlay.model.toggleFullscreen()
            }
        }
    }
}
