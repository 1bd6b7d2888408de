import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player
import Korvel.Shell

// The full-window audio player: a top bar, then the artwork, the track, the
// timeline with its chapters, the transport and the volume and queue
// controls, centred in a scrolling body sized to the window.
Rectangle {
    id: screen
    objectName: "audio_player_screen"
    required property AudioPlayerScreenState model

    readonly property audioPlayerViewportMetrics metrics: model.viewportMetrics(body.height, body.width)

    color: Theme.dark ? Theme.palette.darkBase : Theme.palette.lightBase
    opacity: model.fade
    focus: true

    // Keys act and still travel on to the screens around it.
    Keys.onPressed: event => {
        screen.model.handleKey(event.key, event.text, event.modifiers, event.isAutoRepeat)
        event.accepted = false
    }
    Component.onCompleted: forceActiveFocus()

    // Opens growing from the bottom-right corner, as the mini player sits.
    // On a layer while it runs, so nothing inside sees its opacity change.
    transformOrigin: Item.BottomRight
    layer.enabled: entrance.running
    ParallelAnimation {
        id: entrance
        running: true
        NumberAnimation { target: screen; property: "scale"; from: 0.85; to: 1; duration: 300; easing.type: Easing.OutCubic }
    }

    // Clicks stop here, not on the content below.
    MouseArea {
        anchors.fill: parent
        onClicked: screen.forceActiveFocus()
    }

    function timeText(ms) {
        const seconds = Math.floor(Math.max(0, ms) / 1000)
        const pad = n => (n < 10 ? "0" : "") + n
        const h = Math.floor(seconds / 3600)
        const m = Math.floor(seconds / 60) % 60
        return (h > 0 ? h + ":" + pad(m) : m) + ":" + pad(seconds % 60)
    }

    Rectangle {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        color: "transparent"
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.roles.border
        }
        WindowDragArea {
            anchors.fill: parent
        }
        AppIconButton {
            objectName: "audio_player_close_button"
            anchors.left: parent.left
            anchors.leftMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            text: L10n.tr.text("common.close")
            ToolTip.visible: hovered
            ToolTip.text: text
            onClicked: screen.model.close()
        }
        AppText {
            objectName: "audio_player_screen_title"
            anchors.centerIn: parent
            width: Math.max(0, parent.width - 440)
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 15
            font.weight: Font.DemiBold
            text: L10n.tr.text("player.audioPlayerTitle")
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 146
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Rectangle {
                objectName: "audio_player_speed_badge"
                visible: screen.model.speedBadge.length > 0
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 12
                height: 22
                radius: Theme.radius.card
                color: Theme.roles.surface2
                AppText {
                    id: badgeText
                    anchors.centerIn: parent
                    text: screen.model.speedBadge
                    font.pixelSize: 11
                    font.bold: true
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: screen.model.cycleSpeed()
                }
            }
            AppIconButton {
                objectName: "audio_player_speed_button"
                iconName: "speed"
                text: L10n.tr.text("player.playbackSpeed")
                ToolTip.visible: hovered
                ToolTip.text: text
                onClicked: screen.model.cycleSpeed()
            }
            AppIconButton {
                objectName: "audio_open_mini_player"
                iconName: "minimize"
                text: L10n.tr.text("player.openMiniPlayer")
                ToolTip.visible: hovered
                ToolTip.text: text
                onClicked: screen.model.openMiniPlayer()
            }
        }
        WindowCaptionControls {
            anchors.right: parent.right
            anchors.top: parent.top
        }
    }

    Flickable {
        id: body
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentWidth: width
        contentHeight: Math.max(column.implicitHeight, height - 2 * screen.metrics.verticalPadding) + 2 * screen.metrics.verticalPadding
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}

        Item {
            width: body.width
            height: body.contentHeight
            ColumnLayout {
                id: column
                anchors.centerIn: parent
                width: Math.min(680, body.width - 64)
                spacing: 0

                Rectangle {
                    objectName: "audio_player_artwork"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: screen.metrics.artworkSize
                    Layout.preferredHeight: screen.metrics.artworkSize
                    radius: Theme.radius.card
                    color: Theme.roles.surface2
                    border.width: 1
                    border.color: Theme.roles.border
                    clip: true
                    Component {
                        id: defaultArtwork
                        Rectangle {
                            objectName: "audio_player_default_wave_artwork"
                            color: Theme.roles.surface2
                            radius: Theme.radius.card
                            AppIcon {
                                anchors.centerIn: parent
                                name: "equalizer"
                                size: Math.max(48, Math.min(96, parent.width * 0.3))
                                color: Theme.roles.accent
                            }
                        }
                    }
                    Loader {
                        anchors.fill: parent
                        active: screen.model.artwork.length === 0
                        sourceComponent: defaultArtwork
                    }
                    AppCachedImage {
                        anchors.fill: parent
                        visible: screen.model.artwork.length > 0
                        url: screen.model.artwork
                        fallbackUrl: screen.model.fallbackArtwork
                        errorView: defaultArtwork
                    }
                }

                Item { Layout.preferredHeight: screen.metrics.sectionGap }

                AppText {
                    objectName: "audio_player_track_title"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.pixelSize: 24
                    font.weight: Font.ExtraBold
                    text: screen.model.title
                }
                Item { Layout.preferredHeight: 12 }
                AppText {
                    objectName: "audio_player_meta"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: Theme.roles.textMuted
                    text: screen.model.metaLine
                }

                Item { Layout.preferredHeight: screen.metrics.sectionGap }

                Loader {
                    Layout.fillWidth: true
                    active: screen.model.loadError.length > 0
                    visible: active
                    sourceComponent: ColumnLayout {
                        objectName: "audio_player_load_error"
                        spacing: 0
                        AppIcon {
                            Layout.alignment: Qt.AlignHCenter
                            name: "error_outline"
                            size: 40
                            color: Theme.roles.textMuted
                        }
                        Item { Layout.preferredHeight: 12 }
                        AppText {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            font.pixelSize: 16
                            text: screen.model.loadError // qmllint disable unqualified
                        }
                        Item { Layout.preferredHeight: 16 }
                        AppButton {
                            objectName: "audio_player_load_error_close"
                            Layout.alignment: Qt.AlignHCenter
                            text: L10n.tr.text("common.close")
                            onClicked: screen.model.close() // qmllint disable unqualified
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    visible: screen.model.loadError.length === 0
                    spacing: 0

                    AppSlider {
                        id: timeline
                        objectName: "audio_player_timeline"
                        Layout.fillWidth: true
                        from: 0
                        to: 1
                        value: screen.model.duration >= 1 ? Math.max(0, Math.min(1, screen.model.position / screen.model.duration)) : 0
                        // Keyframes while dragging, the exact frame where it is let go.
                        onMoved: pressed ? screen.model.scrub(Math.round(value * screen.model.duration))
                                         : screen.model.seek(Math.round(value * screen.model.duration))
                        onPressedChanged: if (!pressed) screen.model.seek(Math.round(value * screen.model.duration))
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.leftMargin: 16
                        Layout.rightMargin: 16
                        AppText {
                            objectName: "audio_player_position"
                            color: Theme.roles.textMuted
                            text: screen.timeText(screen.model.position)
                        }
                        Item {
                            Layout.fillWidth: true
                            implicitHeight: chaptersButton.implicitHeight
                            AbstractButton {
                                id: chaptersButton
                                objectName: "audio_player_chapters_button"
                                visible: screen.model.chapters.length > 0
                                anchors.centerIn: parent
                                width: Math.min(320, implicitWidth)
                                implicitWidth: implicitContentWidth + 12
                                implicitHeight: 32
                                text: L10n.tr.text("player.chapters")
                                ToolTip.visible: hovered
                                ToolTip.text: text
                                onClicked: chapterMenu.open()
                                contentItem: Row {
                                    spacing: 4
                                    leftPadding: 6
                                    AppIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "format_list_bulleted"
                                        size: 16
                                        color: Theme.roles.accent
                                    }
                                    AppText {
                                        objectName: "audio_player_current_chapter"
                                        anchors.verticalCenter: parent.verticalCenter
                                        width: Math.min(implicitWidth, 250)
                                        elide: Text.ElideRight
                                        maximumLineCount: 1
                                        color: Theme.roles.accent
                                        text: screen.model.currentChapter >= 0 ? screen.model.chapters[screen.model.currentChapter].title
                                                                               : L10n.tr.text("player.chapters")
                                    }
                                    AppIcon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "arrow_drop_down"
                                        size: 18
                                        color: Theme.roles.accent
                                    }
                                }
                                background: Rectangle {
                                    radius: Theme.radius.button
                                    color: "transparent"
                                    border.width: chaptersButton.visualFocus ? 2 : 0
                                    border.color: Theme.roles.focus
                                }
                                AppMenu {
                                    id: chapterMenu
                                    y: chaptersButton.height
                                    width: 320
                                    Repeater {
                                        model: screen.model.chapters
                                        AppMenuItem {
                                            required property playerChapter modelData
                                            required property int index
                                            text: modelData.startText + "   " + modelData.title
                                            checked: index === screen.model.currentChapter // qmllint disable unqualified
                                            onTriggered: screen.model.seekToChapter(modelData.start) // qmllint disable unqualified
                                        }
                                    }
                                }
                            }
                        }
                        AppText {
                            objectName: "audio_player_duration"
                            color: Theme.roles.textMuted
                            text: screen.timeText(screen.model.duration)
                        }
                    }

                    Item { Layout.preferredHeight: screen.metrics.controlGap }

                    Flickable {
                        id: transportScroll
                        Layout.fillWidth: true
                        Layout.preferredHeight: transport.height
                        contentWidth: Math.max(width, transport.width)
                        interactive: contentWidth > width
                        // Unclipped while it fits, so the play button's shadow shows whole.
                        clip: interactive
                        Row {
                            id: transport
                            x: Math.max(0, (transportScroll.width - width) / 2)
                            spacing: 0
                            AudioTransportButton {
                                objectName: "audio_player_previous"
                                visible: screen.model.hasPrevious
                                iconName: "skip_previous"
                                text: L10n.tr.text("playbackQueue.skipPrevious")
                                onClicked: screen.model.skipPrevious()
                            }
                            AudioTransportButton {
                                objectName: "audio_player_rewind"
                                iconName: "replay_10"
                                text: L10n.tr.text("player.rewind10s")
                                onClicked: screen.model.seekBackward()
                            }
                            Item { width: 20; height: 1 }
                            AppIconButton {
                                id: playPause
                                objectName: "audio_player_play_pause"
                                anchors.verticalCenter: parent.verticalCenter
                                implicitWidth: 64
                                implicitHeight: 64
                                iconSize: 36
                                iconName: screen.model.playing ? "pause" : "play"
                                text: L10n.tr.text(screen.model.playing ? "player.pause" : "player.play")
                                ToolTip.visible: hovered
                                ToolTip.delay: 500
                                ToolTip.text: text
                                onClicked: screen.model.togglePlayPause()
                                contentItem: AppIcon {
                                    name: playPause.iconName
                                    size: playPause.iconSize
                                    color: Theme.roles.onAccent
                                }
                                background: Rectangle {
                                    radius: 32
                                    color: Theme.roles.accent
                                    Elevation { radius: 32; offset: 3 }
                                }
                            }
                            Item { width: 20; height: 1 }
                            AudioTransportButton {
                                objectName: "audio_player_forward"
                                iconName: "forward_10"
                                text: L10n.tr.text("player.forward10s")
                                onClicked: screen.model.seekForward()
                            }
                            AudioTransportButton {
                                objectName: "audio_player_next"
                                visible: screen.model.hasNext
                                iconName: "skip_next"
                                text: L10n.tr.text("playbackQueue.skipNext")
                                onClicked: screen.model.skipNext()
                            }
                        }
                    }

                    Item { Layout.preferredHeight: screen.metrics.controlGap }

                    Flow {
                        id: secondary
                        Layout.fillWidth: true
                        readonly property bool wide: width >= 420
                        spacing: wide ? Math.max(16, width - volumeGroup.width - queueGroup.width) : 16
                        layoutDirection: Qt.LeftToRight
                        // Narrow rows centre their wrapped groups.
                        leftPadding: wide ? 0 : Math.max(0, (width - Math.min(width, volumeGroup.width + (queueGroup.visible ? queueGroup.width + 16 : 0))) / 2)
                        Row {
                            id: volumeGroup
                            spacing: 8
                            AppIconButton {
                                objectName: "audio_player_mute"
                                implicitWidth: 32
                                implicitHeight: 32
                                iconSize: 18
                                anchors.verticalCenter: parent.verticalCenter
                                iconName: screen.model.volume === 0 ? "volume_off" : screen.model.volume < 0.5 ? "volume_down" : "volume_up"
                                text: L10n.tr.text("player.toggleMute")
                                ToolTip.visible: hovered
                                ToolTip.text: text
                                onClicked: screen.model.changeVolume(screen.model.volume > 0 ? 0 : 1)
                            }
                            AppSlider {
                                objectName: "audio_player_volume"
                                width: 120
                                from: 0
                                to: 1
                                value: screen.model.volume
                                onMoved: screen.model.changeVolume(value)
                            }
                        }
                        Row {
                            id: queueGroup
                            visible: screen.model.queueNotEmpty
                            spacing: 4
                            AppIconButton {
                                objectName: "audio_player_shuffle"
                                iconName: screen.model.shuffleEnabled ? "shuffle_on" : "shuffle"
                                selected: screen.model.shuffleEnabled
                                text: L10n.tr.text("playbackQueue.shuffle")
                                ToolTip.visible: hovered
                                ToolTip.delay: 500
                                ToolTip.text: text
                                onClicked: screen.model.toggleShuffle()
                            }
                            AppIconButton {
                                objectName: "audio_player_repeat"
                                iconName: screen.model.repeatMode === 2 ? "repeat_one" : "repeat"
                                selected: screen.model.repeatMode !== 0
                                text: L10n.tr.text("playbackQueue.repeat")
                                ToolTip.visible: hovered
                                ToolTip.delay: 500
                                ToolTip.text: text
                                onClicked: screen.model.cycleRepeatMode()
                            }
                        }
                    }
                }

                Item {
                    Layout.preferredHeight: 12
                    visible: screen.model.buffering
                }
                AppProgressBar {
                    objectName: "audio_player_buffering"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 2
                    visible: screen.model.buffering
                    indeterminate: true
                }
            }
        }
    }
}
