import QtQuick
import Korvel.Ui
import Korvel.Player

// The full-window video player: the picture, a spinner while the file
// opens or the load error, and the controls over it, which hide after a
// while without the pointer moving.
Rectangle {
    id: screen
    objectName: "video_player_screen"
    required property VideoPlayerScreenState model

    color: "black"
    focus: true

    // Keys act and still travel on to the screens around it.
    Keys.onPressed: event => {
        screen.model.handleKey(event.key, event.text, event.modifiers, event.isAutoRepeat)
        event.accepted = false
    }
    Component.onCompleted: forceActiveFocus()

    // Opens growing from the bottom-right corner, as the floating video does.
    // The fade runs on a layer, so the picture inside never sees its opacity
    // change: the software scene graph can lose a video node whose inherited
    // opacity changes under it, and the picture then stays black.
    // Before the mini player takes over, the whole screen fades out for as
    // long as the model waits.
    transformOrigin: Item.BottomRight
    layer.enabled: entrance.running || screen.fadingOut
    ParallelAnimation {
        id: entrance
        running: true
        NumberAnimation { target: screen; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
        NumberAnimation { target: screen; property: "scale"; from: 0.85; to: 1; duration: 300; easing.type: Easing.OutCubic }
    }
    NumberAnimation {
        id: handoffFade
        target: screen
        property: "opacity"
        to: 0
        duration: 200
    }
    readonly property bool fadingOut: screen.model.fadingOut
    onFadingOutChanged: {
        if (screen.fadingOut) {
            entrance.stop()
            handoffFade.start()
        } else {
            handoffFade.stop()
            screen.opacity = 1
        }
    }

    function timeText(ms) {
        const seconds = Math.floor(Math.max(0, ms) / 1000)
        const pad = n => (n < 10 ? "0" : "") + n
        const h = Math.floor(seconds / 3600)
        const m = Math.floor(seconds / 60) % 60
        return (h > 0 ? h + ":" + pad(m) : m) + ":" + pad(seconds % 60)
    }
    function wake() {
        screen.model.showControls = true
        hideTimer.restart()
    }

    // The controls hide after 3 s, 1.5 s in cinema mode, never in trim mode.
    Timer {
        id: hideTimer
        interval: screen.model.cinemaMode ? 1500 : 3000
        running: screen.model.showControls && screen.model.ready && !screen.model.trimMode
        onTriggered: screen.model.showControls = false
    }

    MpvVideoItem {
        objectName: "video_player_surface"
        // This surface sets the size the player renders at.
        sizesOutput: true
        anchors.fill: parent
        visible: screen.model.ready && screen.model.loadError.length === 0
        player: screen.model.player
    }

    // Text subtitles in the chosen look; picture subtitles are in the frame.
    Rectangle {
        objectName: "video_player_subtitle_text"
        readonly property VideoSubtitleController look: screen.model.subtitles
        visible: look.drawsText && line.text.length > 0 && screen.model.loadError.length === 0
        anchors.horizontalCenter: parent.horizontalCenter
        // Above the foot of the picture, wherever it sits in the screen.
        readonly property size picture: screen.model.player ? screen.model.player.videoSize : Qt.size(0, 0)
        readonly property real pictureHeight: picture.width > 0 && picture.height > 0
                                              ? Math.min(screen.height, screen.width * picture.height / picture.width)
                                              : screen.height
        anchors.bottom: parent.bottom
        anchors.bottomMargin: (screen.height - pictureHeight) / 2 + look.bottomPadding
        width: Math.min(line.implicitWidth, screen.width - 48) + 16
        height: line.implicitHeight + 4
        radius: 4
        color: look.backgroundEnabled ? look.backgroundColor : "transparent"
        Text {
            id: line
            anchors.centerIn: parent
            width: Math.min(implicitWidth, screen.width - 48)
            text: screen.model.player ? screen.model.player.subtitleText : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: parent.look.textColor
            font.pixelSize: parent.look.fontSize
            lineHeight: 1.4
            style: parent.look.backgroundEnabled ? Text.Normal : Text.Outline
            styleColor: "black"
        }
    }

    MouseArea {
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: screen.model.showControls ? Qt.ArrowCursor : Qt.BlankCursor
        onPositionChanged: screen.wake()
        onClicked: {
            screen.forceActiveFocus()
            screen.model.togglePlayPause()
        }
        onDoubleClicked: screen.model.toggleFullscreen()
    }

    AppBusyIndicator {
        objectName: "video_player_loading"
        anchors.centerIn: parent
        width: 48
        height: 48
        color: "white"
        visible: !screen.model.ready && screen.model.loadError.length === 0
    }

    VideoLoadErrorView {
        anchors.centerIn: parent
        visible: screen.model.loadError.length > 0
        message: screen.model.loadError
        onCloseRequested: screen.model.close()
    }

    VideoControlsOverlay {
        anchors.fill: parent
        model: screen.model
        visible: screen.model.ready && screen.model.loadError.length === 0
        opacity: screen.model.showControls ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        onActivity: screen.wake()
        onMediaInfoRequested: mediaInfo.open()
    }

    VideoChapterPanel {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        visible: screen.model.chaptersPanelOpen && screen.model.chapters.length > 0
                 && screen.model.ready && screen.model.loadError.length === 0
        model: screen.model
        onActivity: screen.wake()
    }

    // Cinema mode names the position in a corner while the controls are away.
    AppText {
        objectName: "video_player_cinema_label"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        visible: screen.model.cinemaMode && !screen.model.showControls
        color: "white"
        opacity: 0.7
        text: screen.timeText(screen.model.position) + " / " + screen.timeText(screen.model.duration)
    }

    VideoFeedbackBubble {
        anchors.centerIn: parent
        feedback: screen.model.feedback
        sequence: screen.model.feedbackSequence
    }

    Connections {
        target: screen.model.subtitles
        function onDelayDialogRequested() { delayDialog.open() }
        function onAppearanceDialogRequested() { appearanceDialog.open() }
    }
    SubtitleDelayDialog {
        id: delayDialog
        controller: screen.model.subtitles
        onClosed: screen.forceActiveFocus()
    }
    SubtitleAppearanceDialog {
        id: appearanceDialog
        controller: screen.model.subtitles
        onClosed: screen.forceActiveFocus()
    }
    SubtitleSearchSheet {
        model: screen.model.subtitles.searchSheet
        onClosed: screen.forceActiveFocus()
    }
    MediaInfoDialog {
        id: mediaInfo
        model: screen.model
        onClosed: screen.forceActiveFocus()
    }

    // qmllint disable unqualified
    Loader {
        active: screen.model.trimExport !== null
        sourceComponent: TrimExportDialog {
            session: screen.model.trimExport
            Component.onCompleted: open()
            onClosed: screen.forceActiveFocus()
        }
    }
    // qmllint enable unqualified

    KeyboardShortcutsDialog {
        visible: screen.model.shortcutsOpen
        onDismissed: {
            screen.model.shortcutsOpen = false
            screen.forceActiveFocus()
        }
    }
}
