import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The studio: the tools beside the workspace from 860 px on, above it below.
Rectangle {
    id: screen
    objectName: "studio-screen"
    required property StudioScreenController studio
    readonly property bool wide: width >= 860
    readonly property bool merging: studio.tool.id === "merge"
    color: Theme.tone.surface1

    Connections {
        target: screen.studio
        function onToast(kind, message) { screen.showToast(kind, message) }
        function onBatchFailures(kind, message, queuedText, names, reasons) {
            const details = () => failures.showWith(queuedText, names, reasons)
            if (kind === "warning")
                AppSnackBar.warning(message, L10n.tr.text("converter.batchDetails"), details)
            else
                AppSnackBar.error(message, L10n.tr.text("converter.batchDetails"), details)
        }
        function onQueued() { scrollToEnd.restart() }
        function onHomePickerRequested() { homePicker.open() }
    }
    Connections {
        target: screen.studio.recentJobs
        function onToast(kind, message) { screen.showToast(kind, message) }
    }
    function showToast(kind: string, message: string) {
        switch (kind) {
        case "success": AppSnackBar.success(message); break
        case "warning": AppSnackBar.warning(message); break
        case "error": AppSnackBar.error(message); break
        default: AppSnackBar.info(message)
        }
    }

    StudioSidebar {
        id: sidebar
        studio: screen.studio
        // Anchored, not placed, so that a right-to-left language mirrors the layout.
        anchors.left: parent.left
        y: 0
        width: screen.wide ? 240 : screen.width
        height: screen.wide ? screen.height : Math.min(0.35 * screen.height, 236)
    }
    Rectangle {
        anchors.left: screen.wide ? sidebar.right : parent.left
        y: screen.wide ? 0 : sidebar.height
        width: screen.wide ? 1 : screen.width
        height: screen.wide ? screen.height : 1
        color: Theme.tone.border
    }

    // The tools with their steps, or every job in the library.
    StudioModeBar {
        id: modeBar
        studio: screen.studio
        anchors.left: screen.wide ? sidebar.right : parent.left
        anchors.leftMargin: screen.wide ? 1 : 0
        anchors.right: parent.right
        y: screen.wide ? 0 : sidebar.height + 1
    }
    Connections {
        target: screen.studio.library
        function onToast(kind, message) { screen.showToast(kind, message) }
    }
    StudioLibrary {
        visible: screen.studio.mode === "library"
        x: modeBar.x + 24
        y: modeBar.y + modeBar.height + 16
        width: modeBar.width - 48
        height: screen.height - y
        model: screen.studio.library
    }

    Flickable {
        id: process
        objectName: "studio-process-view"
        visible: screen.studio.mode === "process"
        x: modeBar.x
        y: modeBar.y + modeBar.height
        width: modeBar.width
        height: screen.height - y
        clip: true
        contentWidth: width
        contentHeight: steps.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}
        NumberAnimation {
            id: scrollToEnd
            target: process
            property: "contentY"
            to: Math.max(0, process.contentHeight - process.height)
            duration: 350
            easing.type: Easing.OutCubic
        }

        Column {
            id: steps
            y: 16
            width: Math.min(660, process.width - 64)
            x: (process.width - width) / 2
            spacing: 16

            StudioToolHeader {
                width: steps.width
                tool: screen.studio.tool
            }
            Item {
                width: steps.width
                height: 32
                StudioStepLabel {
                    objectName: "studio-step-source"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    number: "1"
                    label: L10n.tr.text(screen.merging ? "studio.merge.stepFiles"
                                        : screen.studio.batchMode ? "studio.step.files" : "studio.step.sourceFile")
                }
                Row {
                    objectName: "studio-batch-toggle"
                    visible: screen.studio.batchToggleShown
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.tr.text("studio.batch.label")
                        color: Theme.roles.textSecondary
                    }
                    BrandSwitch {
                        anchors.verticalCenter: parent.verticalCenter
                        checked: screen.studio.batchMode
                        onToggled: (on) => screen.studio.batchMode = on
                    }
                }
            }
            StudioBatchList {
                visible: screen.studio.batchListShown && !screen.merging
                width: steps.width
                studio: screen.studio
            }
            StudioFileZone {
                visible: !screen.studio.batchListShown && !screen.merging
                width: steps.width
                studio: screen.studio
            }
            StudioStepLabel {
                visible: !screen.merging
                number: "2"
                label: L10n.tr.text(screen.studio.hasInput ? screen.studio.tool.configTitleKey : "studio.configure")
            }
            StudioPresetBar {
                visible: screen.studio.presetBarShown
                width: steps.width
                studio: screen.studio
                onSaveRequested: presetDialog.ask()
            }
            Loader {
                width: steps.width
                sourceComponent: screen.merging ? merge
                               : !screen.studio.hasInput ? awaiting
                               : screen.studio.probing ? reading
                               : screen.studio.inputMismatch.length > 0 ? mismatch
                               : screen.panels[screen.studio.tool.id] ?? placeholder
            }
            StudioStepLabel {
                number: screen.merging ? "2" : "3"
                label: L10n.tr.text("studio.step.recent")
            }
            StudioRecentJobs {
                width: steps.width
                jobs: screen.studio.recentJobs
                onLogRequested: (jobId) => log.showFor(jobId)
                onLibraryRequested: screen.studio.setMode("library")
            }
        }
    }

    StudioJobLogDialog {
        id: log
        jobs: screen.studio.recentJobs
    }
    StudioBatchFailureDialog {
        id: failures
    }
    StudioHomePickerDialog {
        id: homePicker
        picker: screen.studio.homePicker
        onChosen: (paths) => screen.studio.chooseFromHome(paths)
    }
    StudioPresetDialog {
        id: presetDialog
        studio: screen.studio
    }

    // The panels are this file's components and read the screen by id.
    // qmllint disable unqualified
    readonly property var panels: ({compress: compress, convert: convert, denoise: denoise, volume: volume,
                                    vocals: vocals, speed: speed, loop: loop, frames: frames,
                                    transform: transform, resize: resize, music: music, tovideo: tovideo,
                                    trim: trim, desilence: desilence, subtitles: subtitles,
                                    overlay: overlay, blur: blur})
    Component {
        id: awaiting
        StudioWaitingCard {}
    }
    Component {
        id: reading
        StudioWaitingCard {
            reading: true
        }
    }
    Component {
        id: compress
        StudioCompressPanel {
            studio: screen.studio
        }
    }
    Component {
        id: convert
        StudioConvertPanel {
            studio: screen.studio
        }
    }
    Component {
        id: denoise
        StudioDenoisePanel {
            studio: screen.studio
        }
    }
    Component {
        id: volume
        StudioVolumePanel {
            studio: screen.studio
        }
    }
    Component {
        id: vocals
        StudioVocalsPanel {
            studio: screen.studio
        }
    }
    Component {
        id: speed
        StudioSpeedPanel {
            studio: screen.studio
        }
    }
    Component {
        id: loop
        StudioLoopPanel {
            studio: screen.studio
        }
    }
    Component {
        id: frames
        StudioFramesPanel {
            studio: screen.studio
        }
    }
    Component {
        id: transform
        StudioTransformPanel {
            studio: screen.studio
        }
    }
    Component {
        id: resize
        StudioResizePanel {
            studio: screen.studio
        }
    }
    Component {
        id: music
        StudioMusicPanel {
            studio: screen.studio
        }
    }
    Component {
        id: tovideo
        StudioToVideoPanel {
            studio: screen.studio
        }
    }
    Component {
        id: desilence
        StudioDesilencePanel {
            studio: screen.studio
        }
    }
    Component {
        id: merge
        StudioMergePanel {
            studio: screen.studio
        }
    }
    Component {
        id: trim
        StudioTrimPanel {
            studio: screen.studio
        }
    }
    Component {
        id: subtitles
        StudioSubtitlesPanel {
            studio: screen.studio
        }
    }
    Component {
        id: overlay
        StudioOverlayPanel {
            studio: screen.studio
        }
    }
    Component {
        id: blur
        StudioBlurPanel {
            studio: screen.studio
        }
    }
    Component {
        id: mismatch
        StudioNotForCard {
            forAudio: screen.studio.inputMismatch === "audio"
            toolName: L10n.tr.text(screen.studio.tool.nameKey)
        }
    }
    Component {
        id: placeholder
        StudioConfigurePlaceholder {
            tool: screen.studio.tool
        }
    }
    // qmllint enable unqualified
}
