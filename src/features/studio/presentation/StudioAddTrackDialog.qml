pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Where a new subtitle track comes from: a transcription of the speech,
// another track's timings, nothing, or a subtitle file; starts afresh each
// time it opens.
AppDialog {
    id: dialog
    objectName: "studio-add-track-dialog"
    required property StudioScreenController studio
    property string lang: "vie"
    property string source: "blank"
    property int copyFrom: 0
    // The estimate as it stood when the dialog opened.
    property string eta: ""
    readonly property var tracks: studio.subtitles.tracks
    maximumWidth: 460
    title: L10n.tr.text("studio.subtitles.addTrack")

    function ask() {
        lang = "vie"
        source = tracks.length > 0 ? "copy" : "transcribe"
        copyFrom = 0
        eta = studio.subtitles.sttEta
        open()
    }
    function add() {
        close()
        studio.addSubTrack(lang, source, copyFrom)
    }

    StudioLangPickDialog {
        id: picker
        studio: dialog.studio
        onPicked: (key) => dialog.lang = key
    }

    // qmllint disable deferred-property-id
    contentItem: Flickable {
        implicitWidth: 412
        implicitHeight: Math.min(content.implicitHeight, 460)
        contentHeight: content.implicitHeight
        clip: true
        Column {
            id: content
            width: parent.width
            spacing: 8
            AppText {
                text: L10n.tr.text("studio.subtitles.language")
                weight: Font.DemiBold
            }
            StudioLangField {
                studio: dialog.studio
                code: dialog.lang
                onTapped: picker.ask(dialog.lang)
            }
            AppText {
                topPadding: 8
                text: L10n.tr.text("studio.subtitles.content")
                weight: Font.DemiBold
            }
            Repeater {
                model: [
                    {id: "transcribe", title: "studio.subtitles.sourceTranscribe", hint: "studio.subtitles.sourceTranscribeHint"},
                    {id: "copy", title: "studio.subtitles.sourceCopy", hint: "studio.subtitles.sourceCopyHint"},
                    {id: "blank", title: "studio.subtitles.sourceBlank", hint: "studio.subtitles.sourceBlankHint"},
                    {id: "import", title: "studio.subtitles.sourceImport", hint: "studio.subtitles.sourceImportHint"}
                ]
                delegate: Column {
                    id: option
                    required property var modelData
                    visible: modelData.id !== "copy" || dialog.tracks.length > 0
                    width: content.width
                    AppRadioButton {
                        objectName: "studio-add-track-" + option.modelData.id
                        width: parent.width
                        checked: dialog.source === option.modelData.id
                        onClicked: dialog.source = option.modelData.id
                        contentItem: Column {
                            leftPadding: 28
                            AppText {
                                text: L10n.tr.text(option.modelData.title)
                                weight: Font.DemiBold
                            }
                            AppText {
                                width: option.width - 28
                                wrapMode: Text.Wrap
                                text: L10n.tr.text(option.modelData.hint)
                                textStyle: Theme.type.bodySmall
                                color: Theme.roles.textMuted
                            }
                        }
                    }
                    Column {
                        visible: option.modelData.id === "transcribe" && dialog.source === "transcribe"
                        width: parent.width
                        leftPadding: 34
                        Repeater {
                            model: dialog.studio.subtitles.sttQualities
                            delegate: AppRadioButton {
                                id: qualityLine
                                required property studioSttQuality modelData
                                objectName: "studio-stt-quality-" + modelData.id
                                width: option.width - 34
                                checked: dialog.studio.subtitles.sttQuality === modelData.id
                                onClicked: dialog.studio.setSttQuality(modelData.id)
                                contentItem: Column {
                                    leftPadding: 28
                                    AppText {
                                        text: qualityLine.modelData.title
                                        weight: Font.DemiBold
                                    }
                                    AppText {
                                        width: qualityLine.width - 28
                                        wrapMode: Text.Wrap
                                        text: qualityLine.modelData.description
                                        textStyle: Theme.type.bodySmall
                                        color: Theme.roles.textMuted
                                    }
                                }
                            }
                        }
                        AppCheckBox {
                            objectName: "studio-stt-translate"
                            width: option.width - 34
                            checked: dialog.studio.subtitles.sttTranslate
                            text: L10n.tr.text("studio.subtitles.translateToEnglish")
                            onToggled: dialog.studio.setSttTranslate(checked)
                        }
                        AppText {
                            width: option.width - 34
                            leftPadding: 28
                            wrapMode: Text.Wrap
                            text: L10n.tr.text("studio.subtitles.translateToEnglishHint")
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.textMuted
                        }
                        Row {
                            visible: dialog.eta.length > 0
                            topPadding: 6
                            spacing: 6
                            AppIcon {
                                name: "schedule"
                                size: 16
                                color: Theme.roles.textMuted
                            }
                            AppText {
                                text: L10n.tr.named("studio.subtitles.transcribeEta", {eta: dialog.eta})
                                textStyle: Theme.type.bodySmall
                                color: Theme.roles.textMuted
                            }
                        }
                    }
                    Column {
                        visible: option.modelData.id === "copy" && dialog.source === "copy"
                        leftPadding: 34
                        Repeater {
                            model: dialog.tracks
                            delegate: AppRadioButton {
                                required property studioSubTrackRow modelData
                                required property int index
                                checked: dialog.copyFrom === index
                                text: modelData.label + " · " + modelData.detail
                                onClicked: dialog.copyFrom = index
                            }
                        }
                    }
                }
            }
        }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 12
        spacing: 8
        AppButton {
            objectName: "studio-add-track-confirm"
            text: L10n.tr.text(dialog.source === "transcribe" ? "studio.subtitles.transcribeAction" : "studio.add")
            onClicked: dialog.add()
        }
        AppButton {
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
    }
    // qmllint enable deferred-property-id
}
