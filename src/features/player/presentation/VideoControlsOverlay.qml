import QtQuick
import QtQuick.Layouts
import Korvel.Theme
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
    // The bottom panel stands on black at 70 %, however tall it grows (the
    // trim toolbar adds a row), and fades out above it.
    Rectangle {
        id: bottomBacking
        readonly property int fade: 48
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: bottomPanel.height + 12 + fade
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: bottomBacking.fade / bottomBacking.height; color: "#b3000000" }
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
        PlayerControlButton {
            objectName: "video_player_chapters"
            visible: overlay.model.chapters.length > 0
            iconName: "format_list_bulleted"
            opacity: overlay.model.chaptersPanelOpen ? 1 : 0.7
            text: L10n.tr.text("player.chapters")
            onClicked: overlay.model.chaptersPanelOpen = !overlay.model.chaptersPanelOpen
            onHoveredChanged: overlay.activity()
        }
    }

    ColumnLayout {
        id: bottomPanel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        spacing: 4

        // The chapter playing now, above the bar.
        AppText {
            id: chapterTitleFade
            objectName: "video_player_chapter_title"
            Layout.fillWidth: true
            visible: overlay.model.currentChapter >= 0
            elide: Text.ElideRight
            font.italic: true
            color: "white"
            text: overlay.model.currentChapter >= 0 ? overlay.model.chapters[overlay.model.currentChapter].title : ""
            Behavior on text {
                SequentialAnimation {
                    NumberAnimation { target: chapterTitleFade; property: "opacity"; to: 0; duration: 100 }
                    PropertyAction {}
                    NumberAnimation { target: chapterTitleFade; property: "opacity"; to: 1; duration: 100 }
                }
            }
        }

        Item {
            id: seekArea
            Layout.fillWidth: true
            implicitHeight: seekBar.implicitHeight
            // The bar's track starts this far in from each side.
            readonly property real inset: 24
            readonly property bool hasChapters: overlay.model.chapters.length > 0 && overlay.model.duration > 0
            readonly property real hoverFraction: Math.max(0, Math.min(1, (seekHover.point.position.x - inset)
                                                                        / Math.max(1, width - 2 * inset)))
            readonly property real hoverMs: Math.round(hoverFraction * overlay.model.duration)
            // The frame and the chapter under the pointer, above the bar.
            HoverHandler {
                id: seekHover
                onPointChanged: if (hovered && overlay.model.duration > 0)
                    overlay.model.seekPreview.hover(seekArea.hoverMs)
                onHoveredChanged: if (!hovered)
                    overlay.model.seekPreview.leave()
            }
            Rectangle {
                objectName: "video_player_seek_preview"
                visible: seekHover.hovered && overlay.model.duration > 0
                         && (overlay.model.chapters.length > 0
                             || (overlay.model.seekPreview.showsFrames && overlay.model.seekPreview.frame.length > 0))
                width: 168
                height: column.implicitHeight + 8
                radius: 6
                color: "#e6000000"
                border.color: "#33ffffff"
                x: Math.max(0, Math.min(seekArea.width - 168, seekHover.point.position.x - 80))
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
            AppSlider {
                id: seekBar
                objectName: "video_player_seek_bar"
                anchors.left: parent.left
                anchors.right: parent.right
                // With the thumb's half width the track runs 24 px in from each side.
                leftPadding: seekArea.inset - 8
                rightPadding: seekArea.inset - 8
                trackHeight: seekArea.hasChapters ? 6 : 3
                activeColor: Theme.roles.accent
                from: 0
                to: 1
                value: overlay.model.duration >= 1 ? Math.max(0, Math.min(1, overlay.model.position / overlay.model.duration)) : 0
                // Keyframes while dragging, the exact frame where it is let go.
                onMoved: pressed ? overlay.model.scrub(Math.round(value * overlay.model.duration))
                                 : overlay.model.seek(Math.round(value * overlay.model.duration))
                onPressedChanged: if (!pressed) overlay.model.seek(Math.round(value * overlay.model.duration))
                onHoveredChanged: overlay.activity()
                // The track: one piece per chapter, or played and left; the
                // trim range and the A-B loop over it.
                background: Item {
                    x: seekArea.inset
                    y: seekBar.topPadding + (seekBar.availableHeight - height) / 2
                    width: seekBar.width - 2 * seekArea.inset
                    height: seekBar.trackHeight
                    Rectangle {
                        anchors.fill: parent
                        visible: !seekArea.hasChapters
                        radius: height / 2
                        color: Qt.rgba(Theme.roles.textMuted.r, Theme.roles.textMuted.g, Theme.roles.textMuted.b, 0.32)
                        Rectangle {
                            width: seekBar.visualPosition * parent.width
                            height: parent.height
                            radius: height / 2
                            color: Theme.roles.accent
                        }
                    }
                    ChapterTrackPainter {
                        objectName: "video_player_chapter_track"
                        anchors.fill: parent
                        visible: seekArea.hasChapters
                        chapters: overlay.model.chapters
                        duration: overlay.model.duration
                        position: overlay.model.position
                        color: Theme.roles.accent
                        trackColor: Theme.roles.textMuted
                    }
                    TrimRangePainter {
                        objectName: "video_player_trim_range"
                        anchors.fill: parent
                        visible: overlay.model.trimMode && overlay.model.trimStart >= 0 && overlay.model.trimEnd >= 0
                                 && overlay.model.duration > 0
                        startFraction: Math.max(0, Math.min(1, overlay.model.trimStart / Math.max(1, overlay.model.duration)))
                        endFraction: Math.max(0, Math.min(1, overlay.model.trimEnd / Math.max(1, overlay.model.duration)))
                        bandHeight: seekBar.trackHeight
                        color: Theme.roles.downloadAction
                    }
                    AbRepeatRangePainter {
                        objectName: "video_player_ab_range"
                        anchors.fill: parent
                        visible: overlay.model.abPointA >= 0 && overlay.model.duration > 0
                        pointA: overlay.model.abPointA
                        pointB: overlay.model.abPointB
                        duration: overlay.model.duration
                        color: Theme.roles.downloadAction
                    }
                }
            }
        }

        VideoTrimToolbar {
            Layout.fillWidth: true
            visible: overlay.model.trimMode
            model: overlay.model
            formatter: overlay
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
                objectName: "video_player_ab_repeat"
                iconName: "repeat"
                opacity: overlay.model.abPointA >= 0 ? 1 : 0.6
                text: L10n.tr.text(overlay.model.abPointB >= 0 ? "player.abClear"
                                   : overlay.model.abPointA >= 0 ? "player.abSetPointB" : "player.abSetPointA")
                onClicked: overlay.model.toggleAbRepeatPoint()
            }
            PlayerControlButton {
                objectName: "video_player_trim_mode"
                iconName: "content_cut"
                opacity: overlay.model.trimMode ? 1 : 0.6
                text: L10n.tr.text("player.trimVideo")
                onClicked: overlay.model.toggleTrimMode()
            }
            PlayerControlButton {
                objectName: "video_player_mini_player"
                iconName: "minimize"
                text: L10n.tr.text("player.openMiniPlayer")
                onClicked: overlay.model.openMiniPlayer()
            }
            PlayerControlButton {
                objectName: "video_player_pip"
                iconName: "open_in_new"
                text: L10n.tr.text("player.pictureInPicture")
                onClicked: overlay.model.openPip()
            }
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
