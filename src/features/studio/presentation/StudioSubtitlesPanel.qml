pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Subtitles: the video's tracks and new ones, a line editor, and the ways out.
StudioPanelCard {
    id: panel
    objectName: "studio-subtitles-panel"
    required property StudioScreenController studio
    readonly property studioSubtitlesView view: studio.subtitles
    readonly property StudioSubtitleLinesModel lines: studio.subtitleLines
    readonly property string stagePath: studio.inputPath
    readonly property bool editing: view.openTrack >= 0
    // Where the stage's playhead stands, in ms.
    property real positionMs: 0
    property int pickingFor: -1

    StudioAddTrackDialog {
        id: addDialog
        studio: panel.studio
    }
    StudioLangPickDialog {
        id: trackLang
        studio: panel.studio
        onPicked: (key) => panel.studio.setSubTrackLang(panel.pickingFor, key)
    }

    Repeater {
        // A new input makes a new stage, with a player of its own.
        model: panel.stagePath.length > 0 ? [panel.stagePath] : []
        delegate: StudioVideoStage {
            width: panel.width - 2 * panel.padding
            source: panel.studio.previews
            path: panel.stagePath
            stageAspect: panel.view.aspect
            seekToken: panel.view.seekToken
            seekMs: panel.view.seekMs
            onPositionReported: (ms) => {
                panel.studio.setSubPlayhead(ms)
                panel.positionMs = ms
            }
            Item {
                id: overlay
                anchors.fill: parent
                readonly property string shown: panel.editing ? panel.lines.shownAt(panel.positionMs) : ""
                readonly property real fontSize: Math.max(11, Math.min(30, height / 15))
                Rectangle {
                    objectName: "studio-sub-preview"
                    visible: overlay.shown.length > 0
                    width: Math.min(overlay.width - 16, caption.implicitWidth + 20)
                    height: caption.implicitHeight + 8
                    x: (overlay.width - width) / 2
                    y: (overlay.height - height) * 0.96
                    color: Qt.rgba(0, 0, 0, 0.5)
                    radius: 4
                    Text {
                        id: caption
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, overlay.width - 36)
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: overlay.shown
                        color: "white"
                        font.pixelSize: overlay.fontSize
                        font.weight: Font.DemiBold
                        lineHeight: 1.15
                        style: Text.Outline
                        styleColor: Qt.rgba(0, 0, 0, 0.6)
                    }
                }
            }
        }
    }

    StudioTranscribeProgress {
        visible: panel.view.sttRunning
        width: parent.width
        stage: panel.view.sttStage
        percent: panel.view.sttPercent
        progress: panel.view.sttProgress
        note: panel.view.sttNote
        onStop: panel.studio.cancelTranscribe()
    }

    Row {
        visible: panel.view.loading && !panel.view.sttRunning
        spacing: 10
        AppBusyIndicator {
            width: 18
            height: 18
            strokeWidth: 2
        }
        AppText {
            text: L10n.tr.text("studio.subtitles.reading")
            color: Theme.roles.textMuted
        }
    }

    // The track list.
    Column {
        visible: !panel.view.sttRunning && !panel.view.loading && !panel.editing
        width: parent.width
        spacing: 10
        Item {
            width: parent.width
            height: tracksTitle.implicitHeight
            AppText {
                id: tracksTitle
                anchors.left: parent.left
                text: L10n.tr.text("studio.subtitles.tracks")
                weight: Font.DemiBold
            }
            AppText {
                objectName: "studio-sub-track-count"
                anchors.right: parent.right
                text: panel.view.countText
                color: Theme.roles.textMuted
            }
        }
        StudioCaption {
            text: panel.view.hint
        }
        Repeater {
            model: panel.view.tracks
            delegate: StudioSubTrackRow {
                onEdit: panel.studio.openSubTrack(index)
                onRemove: panel.studio.removeSubTrack(index)
                onPickLanguage: {
                    panel.pickingFor = index
                    trackLang.ask(modelData.lang)
                }
                onShift: (deltaMs) => panel.studio.shiftSubTrack(index, deltaMs)
                onExportSrt: panel.studio.exportSubTrack(index)
                onBurn: panel.studio.burnSubTrack(index)
            }
        }
        AppButton {
            objectName: "studio-sub-add-track"
            variant: "outlined"
            cornerRadius: height / 2
            iconName: "add"
            text: L10n.tr.text("studio.subtitles.addTrack")
            onClicked: addDialog.ask()
        }
        StudioOutputRow {
            studio: panel.studio
        }
        StudioProcessButton {
            objectName: "studio-run"
            text: busy ? L10n.tr.text("studio.analyzing") : panel.view.saveText
            enabled: panel.view.tracks.length > 0 && !busy
            busy: panel.view.busy
            onClicked: panel.studio.saveSubtitles()
        }
        StudioCaption {
            text: L10n.tr.text("studio.subtitles.saveHint")
        }
    }

    // The line editor of the open track.
    Column {
        visible: !panel.view.sttRunning && !panel.view.loading && panel.editing
        width: parent.width
        spacing: 10
        Item {
            width: parent.width
            height: back.implicitHeight
            AppButton {
                id: back
                objectName: "studio-sub-all-tracks"
                anchors.left: parent.left
                variant: "text"
                iconName: "arrow_back"
                text: L10n.tr.text("studio.subtitles.allTracks")
                onClicked: panel.studio.closeSubTrack()
            }
            AppText {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: panel.view.editingText
                color: Theme.roles.textMuted
            }
        }
        Item {
            width: parent.width
            height: addLine.implicitHeight
            Row {
                anchors.left: parent.left
                spacing: 6
                AppButton {
                    id: addLine
                    objectName: "studio-sub-add-line"
                    variant: "outlined"
                    iconName: "add"
                    text: L10n.tr.text("studio.subtitles.addLine")
                    onClicked: panel.studio.addSubLine()
                }
                AppButton {
                    variant: "outlined"
                    iconName: "translate"
                    text: L10n.tr.text("studio.subtitles.clearText")
                    onClicked: panel.studio.clearSubText()
                }
            }
            AppText {
                objectName: "studio-sub-line-count"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: panel.view.lineCountText
                color: Theme.roles.textMuted
            }
        }
        Rectangle {
            width: parent.width
            height: tableHeader.height + 204
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: Theme.tone.border
            clip: true
            Row {
                id: tableHeader
                x: 8
                width: parent.width - 16
                height: 30
                Repeater {
                    model: [{w: 24, t: "#"}, {w: 164, t: L10n.tr.text("studio.subtitles.colTiming")},
                            {w: 52, t: L10n.tr.text("studio.subtitles.colDuration")},
                            {w: tableHeader.width - 240, t: L10n.tr.text("studio.subtitles.colText")}]
                    delegate: AppText {
                        required property var modelData
                        width: modelData.w
                        height: tableHeader.height
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        text: modelData.t
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textMuted
                    }
                }
            }
            AppText {
                visible: table.count === 0
                y: tableHeader.height
                width: parent.width
                height: 204
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                text: L10n.tr.text("studio.subtitles.noLinesHint")
                color: Theme.roles.textMuted
            }
            ListView {
                id: table
                objectName: "studio-sub-lines"
                y: tableHeader.height
                width: parent.width
                height: 204
                clip: true
                model: panel.lines
                readonly property int active: panel.lines.activeAt(panel.positionMs)
                reuseItems: true
                ScrollBar.vertical: AppScrollBar {}
                NumberAnimation {
                    id: scrolling
                    target: table
                    property: "contentY"
                    duration: 200
                    easing.type: Easing.OutCubic
                }
                // The selected row goes to the third place from the top where it can.
                function scrollToSelected() {
                    const s = panel.view.selectedLine
                    if (s < 0 || !visible)
                        return
                    scrolling.to = Math.max(0, Math.min(s * 34 - 68, contentHeight - height))
                    scrolling.restart()
                }
                Connections {
                    target: panel
                    function onViewChanged() {
                        if (panel.view.selectedLine !== table.lastSelected) {
                            table.lastSelected = panel.view.selectedLine
                            table.scrollToSelected()
                        }
                    }
                }
                property int lastSelected: -1
                delegate: Rectangle {
                    id: line
                    required property int index
                    required property int number
                    required property string timing
                    required property string duration
                    required property string text
                    required property bool bad
                    required property bool empty
                    readonly property bool selected: index === panel.view.selectedLine
                    readonly property bool active: index === table.active
                    width: table.width
                    height: 34
                    color: selected ? Theme.withAlpha(Theme.roles.accent, 0.18)
                         : active ? Theme.withAlpha(Theme.roles.accent, 0.07) : "transparent"
                    Rectangle {
                        visible: line.active
                        x: 2
                        width: 3
                        height: 16
                        anchors.verticalCenter: parent.verticalCenter
                        radius: 1.5
                        color: Theme.roles.accent
                    }
                    Row {
                        x: 8
                        width: parent.width - 16
                        height: parent.height
                        AppText {
                            width: 24
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.number
                            color: line.selected ? Theme.roles.accent : Theme.roles.textMuted
                        }
                        AppText {
                            width: 164
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 8
                            text: line.timing
                            textStyle: Theme.type.bodySmall
                            font.family: "DejaVu Sans Mono"
                            font.pixelSize: 12
                        }
                        AppText {
                            width: 52
                            anchors.verticalCenter: parent.verticalCenter
                            text: line.duration
                            textStyle: Theme.type.bodySmall
                            color: line.bad ? Theme.roles.danger : Theme.roles.text
                        }
                        AppText {
                            width: parent.width - 240
                            anchors.verticalCenter: parent.verticalCenter
                            elide: Text.ElideRight
                            text: line.empty ? L10n.tr.text("studio.overlay.emptyCaption") : line.text
                            color: line.empty ? Theme.roles.textSecondary : Theme.roles.text
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: panel.studio.selectSubLine(line.index)
                    }
                }
            }
        }
        Column {
            visible: panel.view.selectedLine >= 0
            width: parent.width
            spacing: 8
            Rectangle {
                width: parent.width
                height: 74
                radius: 8
                color: "transparent"
                border.width: 1
                border.color: lineText.activeFocus ? Theme.roles.focus : Theme.tone.border
                ScrollView {
                    anchors.fill: parent
                    anchors.margins: 2
                    TextArea {
                        id: lineText
                        objectName: "studio-sub-line-text"
                        wrapMode: TextEdit.Wrap
                        font.pixelSize: 16
                        color: Theme.roles.text
                        placeholderText: panel.view.lineHint
                        placeholderTextColor: Theme.roles.textMuted
                        background: null
                        // Set only when another line is selected, so typing keeps its place.
                        property int shownLine: -2
                        function follow() {
                            if (shownLine !== panel.view.selectedLine || !activeFocus) {
                                shownLine = panel.view.selectedLine
                                if (text !== panel.view.selectedText)
                                    text = panel.view.selectedText
                            }
                        }
                        Component.onCompleted: follow()
                        Connections {
                            target: panel
                            function onViewChanged() { lineText.follow() }
                        }
                        onTextChanged: if (activeFocus) panel.studio.setSubLineText(text)
                    }
                }
            }
            Repeater {
                model: [{which: 0, label: "studio.subtitles.start"}, {which: 1, label: "studio.subtitles.end"}]
                delegate: Row {
                    id: timing
                    required property var modelData
                    spacing: 4
                    AppText {
                        width: 40
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.tr.text(timing.modelData.label)
                    }
                    AppText {
                        objectName: "studio-sub-time-" + timing.modelData.which
                        width: 96
                        anchors.verticalCenter: parent.verticalCenter
                        text: timing.modelData.which === 0 ? panel.view.startText : panel.view.endText
                        weight: Font.Bold
                        font.family: "DejaVu Sans Mono"
                        font.pixelSize: 14
                    }
                    Repeater {
                        model: [{d: -100, t: "\u2212100"}, {d: -10, t: "\u221210"}, {d: 10, t: "+10"}, {d: 100, t: "+100"}]
                        delegate: AppButton {
                            required property var modelData
                            width: 58
                            variant: "text"
                            text: modelData.t
                            onClicked: panel.studio.nudgeSubLine(timing.modelData.which, modelData.d)
                        }
                    }
                    AppButton {
                        variant: "outlined"
                        iconName: "my_location"
                        iconSize: 16
                        text: L10n.tr.text("studio.subtitles.playhead")
                        onClicked: panel.studio.subLineToPlayhead(timing.modelData.which)
                    }
                }
            }
            Row {
                visible: panel.view.badTiming
                spacing: 6
                AppIcon {
                    name: "warning"
                    size: 18
                    color: Theme.roles.warning
                }
                AppText {
                    text: L10n.tr.text("studio.subtitles.badTiming")
                    color: Theme.roles.warning
                }
            }
            AppButton {
                variant: "text"
                iconName: "delete"
                foreground: Theme.roles.danger
                text: L10n.tr.text("studio.subtitles.deleteLine")
                onClicked: panel.studio.removeSubLine(panel.view.selectedLine)
            }
        }
        StudioProcessButton {
            objectName: "studio-sub-done"
            iconName: "check"
            text: L10n.tr.text("studio.subtitles.doneEditing")
            onClicked: panel.studio.closeSubTrack()
        }
    }
}
