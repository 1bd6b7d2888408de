import QtQuick
import Korvel.CommandBar
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// The bands of the advanced defaults form.
Column {
    id: root
    required property AdvancedDefaultsModel model
    property advancedDefaultsForm form
    readonly property int fourColumns: width >= 650 ? 4 : 2
    readonly property real cell4: (width - (fourColumns - 1) * 8) / fourColumns
    readonly property real cell2: (width - 8) / 2
    function t(key) {
        return L10n.tr.text(key.indexOf(".") >= 0 ? key : "home.advancedDefaults." + key);
    }

    DefaultsBand {
        objectName: "advanced-defaults-output-band"
        width: parent.width
        icon: "download"
        title: root.t("output")
        Grid {
            columns: root.fourColumns
            spacing: 8
            verticalItemAlignment: Grid.AlignBottom
            Column {
                objectName: "advanced-defaults-media-box-column"
                width: root.cell4
                spacing: 4
                Text {
                    text: root.t("contentType")
                    color: Theme.roles.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                }
                Rectangle {
                    id: mediaBox
                    objectName: "advanced-defaults-media-box"
                    width: parent.width
                    height: 40
                    radius: Theme.radius.input
                    color: "transparent"
                    border.width: 1
                    border.color: Theme.tone.border
                    Rectangle {
                        x: root.form.audioOnly ? parent.width / 2 : 3
                        y: 3
                        width: parent.width / 2 - 3
                        height: parent.height - 6
                        radius: Theme.radius.button
                        color: Theme.roles.selectedBackground
                        Behavior on x { NumberAnimation { duration: 150 } }
                    }
                    Repeater {
                        model: ListModel {
                            ListElement { audio: false; labelKey: "configDialog.video"; segmentName: "advanced-defaults-video" }
                            ListElement { audio: true; labelKey: "configDialog.audio"; segmentName: "advanced-defaults-audio" }
                        }
                        delegate: Item {
                            id: segment
                            required property bool audio
                            required property string labelKey
                            required property string segmentName
                            required property int index
                            readonly property bool current: audio === root.form.audioOnly
                            objectName: segmentName
                            x: index * mediaBox.width / 2
                            width: mediaBox.width / 2
                            height: mediaBox.height
                            activeFocusOnTab: true
                            Accessible.role: Accessible.RadioButton
                            Accessible.name: L10n.tr.text(labelKey)
                            Accessible.checked: current
                            Keys.onSpacePressed: root.model.setMediaType(segment.audio)
                            FocusRingFrame {
                                shown: segment.activeFocus && FocusVisible.value
                                outset: -2
                                ringRadius: Theme.radius.button
                            }
                            Text {
                                anchors.centerIn: parent
                                text: L10n.tr.text(segment.labelKey)
                                color: segment.current ? Theme.roles.selectedForeground : Theme.roles.text
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.weight: segment.current ? Font.Bold : Font.Normal
                            }
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: root.model.setMediaType(segment.audio)
                            }
                        }
                    }
                }
            }
            DirectSelect {
                objectName: "advanced-defaults-format"
                width: root.cell4
                label: root.t("home.preset.format")
                select: root.form.format
                onChosen: value => root.model.setFormat(value)
            }
            DirectSelect {
                objectName: "advanced-defaults-quality"
                width: root.cell4
                label: root.t("home.preset.quality")
                select: root.form.quality
                onChosen: value => root.model.setQuality(value)
            }
            DirectSelect {
                objectName: "advanced-defaults-location"
                width: root.cell4
                label: root.t("home.preset.saveLocation")
                leadingIcon: "folder"
                select: root.form.location
                onChosen: value => root.model.setLocation(value)
            }
        }
        Repeater {
            model: root.model.alerts
            delegate: Rectangle {
                id: alert
                required property advancedDefaultsAlert modelData
                objectName: modelData.id
                width: parent.width
                height: alertText.implicitHeight + 24
                radius: Theme.radius.input
                color: Theme.tone.warningBg
                border.width: 1
                border.color: Theme.tone.warning
                CommandBarIcon {
                    x: 12
                    y: 12
                    name: "warning"
                    size: 19
                    color: Theme.tone.warning
                }
                Text {
                    id: alertText
                    x: 12 + 19 + 8
                    y: 12
                    width: parent.width - x - 12
                    text: alert.modelData.text
                    wrapMode: Text.Wrap
                    color: Theme.roles.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
            }
        }
    }

    DefaultsBand {
        objectName: "advanced-defaults-codec-band"
        width: parent.width
        icon: "chip"
        title: root.t("codecAndAudio")
        Grid {
            columns: root.fourColumns
            spacing: 8
            verticalItemAlignment: Grid.AlignBottom
            DirectSelect {
                objectName: "advanced-defaults-video-codec"
                width: root.cell4
                label: root.t("preferredVideoCodec")
                select: root.form.videoCodec
                onChosen: value => root.model.setVideoCodec(value)
            }
            DirectSelect {
                objectName: "advanced-defaults-audio-codec"
                width: root.cell4
                label: root.form.audioCodecLabel
                select: root.form.audioCodec
                onChosen: value => root.model.setAudioCodec(value)
            }
            DirectSelect {
                objectName: "advanced-defaults-fps"
                width: root.cell4
                label: root.t("frameRate")
                select: root.form.fps
                onChosen: value => root.model.setFps(value)
            }
            LanguageField {
                objectName: "advanced-defaults-audio-policy"
                width: root.cell4
                label: root.t("preferredAudioTrack")
                field: root.form.audioLanguage
                onOpened: root.model.chooseLanguage("audio")
            }
        }
    }

    DefaultsBand {
        objectName: "advanced-defaults-subtitles-band"
        width: parent.width
        icon: "captions"
        title: root.t("subtitlesAndEmbedded")
        Grid {
            columns: root.width >= 560 ? 2 : 1
            columnSpacing: 16
            rowSpacing: 16
            Column {
                width: root.width >= 560 ? (root.width - 16) / 2 : root.width
                spacing: 8
                SwitchRow {
                    objectName: "advanced-defaults-subtitles-enabled"
                    width: parent.width
                    label: root.t("downloadSubtitles")
                    toggle: root.form.subtitlesEnabled
                    onSwitched: value => root.model.setSubtitlesEnabled(value)
                }
                LanguageField {
                    objectName: "advanced-defaults-subtitle-policy"
                    width: parent.width
                    label: root.t("languagePolicy")
                    field: root.form.subtitleLanguage
                    onOpened: root.model.chooseLanguage("subtitle")
                }
                DirectSelect {
                    objectName: "advanced-defaults-subtitle-source"
                    width: parent.width
                    label: root.t("home.advancedDefaults.subtitles")
                    select: root.form.subtitleSource
                    onChosen: value => root.model.setSubtitleSource(value)
                }
                DirectSelect {
                    objectName: "advanced-defaults-subtitle-format"
                    width: parent.width
                    label: root.t("configDialog.subtitleFormat")
                    select: root.form.subtitleFormat
                    onChosen: value => root.model.setSubtitleFormat(value)
                }
                SwitchRow {
                    objectName: "advanced-defaults-auto-subtitles"
                    width: parent.width
                    label: root.t("includeAutomaticSubtitles")
                    toggle: root.form.includeAutoSubtitles
                    onSwitched: value => root.model.setSwitch("includeAutoSubtitles", value)
                }
            }
            Column {
                width: root.width >= 560 ? (root.width - 16) / 2 : root.width
                spacing: 8
                SwitchRow {
                    objectName: "advanced-defaults-embed-thumbnail"
                    width: parent.width
                    label: root.t("embedThumbnail")
                    toggle: root.form.embedThumbnail
                    onSwitched: value => root.model.setSwitch("embedThumbnail", value)
                }
                SwitchRow {
                    objectName: "advanced-defaults-embed-metadata"
                    width: parent.width
                    label: root.t("embedMetadata")
                    toggle: root.form.embedMetadata
                    onSwitched: value => root.model.setSwitch("embedMetadata", value)
                }
                SwitchRow {
                    objectName: "advanced-defaults-embed-chapters"
                    width: parent.width
                    label: root.t("embedChapters")
                    toggle: root.form.embedChapters
                    onSwitched: value => root.model.setSwitch("embedChapters", value)
                }
            }
        }
    }

    DefaultsBand {
        objectName: "advanced-defaults-fallback-band"
        visible: !root.form.manualMode
        width: parent.width
        icon: "tree"
        title: root.t("missingData")
        note: root.t("missingDataNote")
        Grid {
            columns: 2
            spacing: 8
            verticalItemAlignment: Grid.AlignBottom
            DirectSelect {
                objectName: "advanced-defaults-quality-fallback"
                width: root.cell2
                label: root.t("qualityMissing")
                select: root.form.qualityFallback
                onChosen: value => root.model.setFallback("quality", value)
            }
            DirectSelect {
                objectName: "advanced-defaults-audio-fallback"
                width: root.cell2
                label: root.t("audioMissing")
                select: root.form.audioFallback
                onChosen: value => root.model.setFallback("audio", value)
            }
            DirectSelect {
                objectName: "advanced-defaults-subtitle-fallback"
                width: root.cell2
                label: root.t("subtitleMissing")
                select: root.form.subtitleFallback
                onChosen: value => root.model.setFallback("subtitle", value)
            }
            DirectSelect {
                objectName: "advanced-defaults-conversion-fallback"
                width: root.cell2
                label: root.t("conversionMissing")
                select: root.form.conversionFallback
                onChosen: value => root.model.setFallback("conversion", value)
            }
        }
    }
}
