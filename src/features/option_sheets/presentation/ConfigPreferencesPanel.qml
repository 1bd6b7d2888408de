pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// The advanced options of one download: audio track, time range, codecs,
// embedding and subtitles. Rebuilt from the model after every change.
ColumnLayout {
    id: panel
    required property ConfigPreferencesPanelModel model
    spacing: 12

    component Dropdown: RowLayout {
        id: dropdown
        property string label
        required property list<configChoice> entries
        property int currentIndex: -1
        property string keyPrefix
        signal chosen(int index)
        Layout.fillWidth: true
        AppText { Layout.fillWidth: true; text: dropdown.label }
        AppButton {
            id: dropButton
            objectName: dropdown.keyPrefix
            Layout.preferredWidth: 192
            Layout.preferredHeight: 38
            variant: "outlined"
            text: dropdown.currentIndex >= 0 && dropdown.currentIndex < dropdown.entries.length
                  ? dropdown.entries[dropdown.currentIndex].label : ""
            onClicked: dropMenu.popup(dropButton, 0, dropButton.height)
        }
        AppMenu {
            id: dropMenu
            Repeater {
                model: dropdown.entries
                delegate: AppMenuItem {
                    required property configChoice modelData
                    required property int index
                    objectName: dropdown.keyPrefix + "-" + index
                    text: modelData.label
                    onTriggered: dropdown.chosen(index)
                }
            }
        }
    }

    component CheckRow: SheetTapTarget {
        id: check
        Layout.fillWidth: true
        Layout.preferredHeight: 36
        checkable: true
        RowLayout {
            anchors.fill: parent
            spacing: 10
            Rectangle {
                width: 18; height: 18; radius: 4
                color: check.checked ? Theme.roles.accent : "transparent"
                border.width: 2
                border.color: check.checked ? Theme.roles.accent : Theme.roles.outline
                AppIcon { anchors.centerIn: parent; visible: check.checked; name: "check"; size: 14; color: Theme.roles.onAccent }
            }
            AppText { Layout.fillWidth: true; text: check.label; wrapMode: Text.Wrap }
        }
    }

    component Section: ColumnLayout {
        id: section
        property string name
        property string title
        property string icon
        property bool hasSwitch
        property bool switchOn: true
        property bool expanded
        default property alias body: content.data
        signal switched(bool on)
        Layout.fillWidth: true
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            SheetTapTarget {
                id: header
                objectName: "config-section-" + section.name
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                label: section.title
                onActivated: panel.model.toggleSection(section.name)
                RowLayout {
                    anchors.fill: parent
                    AppIcon { name: section.icon }
                    AppText { Layout.fillWidth: true; text: section.title; textStyle: Theme.type.titleSmall }
                    AppIcon {
                        name: "chevron_right"
                        opacity: section.switchOn ? 1 : 0.35
                        rotation: section.expanded ? 90 : 0
                        Behavior on rotation { NumberAnimation { duration: 200 } }
                    }
                }
            }
            SheetTapTarget {
                objectName: "config-section-switch-" + section.name
                visible: section.hasSwitch
                Layout.preferredWidth: 44
                Layout.preferredHeight: 24
                checkable: true
                checked: section.switchOn
                label: section.title
                radius: 12
                onActivated: section.switched(!section.switchOn)
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: section.switchOn ? Theme.roles.accent : Theme.roles.surface3
                    Rectangle {
                        width: 18; height: 18; radius: 9
                        y: 3
                        x: section.switchOn ? parent.width - width - 3 : 3
                        color: Theme.roles.surface1
                        Behavior on x { NumberAnimation { duration: 160 } }
                    }
                }
            }
        }
        ColumnLayout {
            id: content
            visible: section.expanded
            Layout.fillWidth: true
            Layout.leftMargin: 8
            spacing: 8
        }
    }

    component Chip: SheetTapTarget {
        id: chip
        implicitWidth: chipText.implicitWidth + 24
        implicitHeight: 32
        radius: 16
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: chip.selected ? Theme.roles.selectedBackground : "transparent"
            border.width: 1
            border.color: chip.selected ? Theme.roles.accent : Theme.roles.border
            Behavior on color { ColorAnimation { duration: 120 } }
            AppText {
                id: chipText
                anchors.centerIn: parent
                text: chip.label
                textFormat: Text.PlainText
                color: chip.selected ? (Theme.highContrast ? Theme.roles.selectedForeground : Theme.roles.accent)
                                     : Theme.roles.text
            }
        }
    }

    component Hint: RowLayout {
        property alias text: hintText.text
        Layout.fillWidth: true
        AppIcon { name: "information_outline"; size: 16 }
        AppText { id: hintText; Layout.fillWidth: true; wrapMode: Text.Wrap; color: Theme.roles.textMuted }
    }

    ColumnLayout {
        visible: panel.model.audioTracks.length > 0
        Layout.fillWidth: true
        Dropdown {
            keyPrefix: "config-audio-track"
            label: L10n.tr.text("configDialog.audioLanguage")
            entries: panel.model.audioTracks
            currentIndex: panel.model.audioTrackIndex
            onChosen: index => panel.model.chooseAudioTrack(index)
        }
        Hint { text: panel.model.audioHint }
    }

    Section {
        visible: panel.model.showTimeRange
        name: "timeRange"
        title: L10n.tr.text("configDialog.sectionTimeRange")
        icon: "content_cut"
        hasSwitch: true
        switchOn: panel.model.timeRangeEnabled
        expanded: panel.model.timeRangeExpanded
        onSwitched: on => panel.model.setTimeRangeEnabled(on)

        Rectangle {
            objectName: "config-ffmpeg-warning"
            visible: panel.model.ffmpegMissing
            Layout.fillWidth: true
            implicitHeight: warningRow.implicitHeight + 16
            color: Theme.dark ? "#1A0E0E" : "#FEE2E2"
            border.width: 1
            border.color: Qt.rgba(0.863, 0.149, 0.149, 0.3)
            Rectangle { width: 2; height: parent.height; color: "#DC2626" }
            RowLayout {
                id: warningRow
                anchors.fill: parent
                anchors.margins: 8
                AppIcon { name: "alert"; color: "#DC2626" }
                AppText { Layout.fillWidth: true; text: L10n.tr.text("configDialog.sectionRequiresFFmpeg"); wrapMode: Text.Wrap }
            }
        }
        T.RangeSlider {
            id: slider
            objectName: "config-time-slider"
            visible: panel.model.showSlider
            Layout.fillWidth: true
            implicitHeight: 32
            from: 0
            to: panel.model.sliderTo
            stepSize: panel.model.sliderStep
            snapMode: T.RangeSlider.SnapAlways
            first.value: Math.min(panel.model.rangeStart, to)
            second.value: Math.min(panel.model.rangeEnd, to)
            first.onMoved: panel.model.moveRange(first.value, second.value)
            second.onMoved: panel.model.moveRange(first.value, second.value)
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 4
                radius: 2
                color: Theme.roles.surface3
                Rectangle {
                    x: slider.first.visualPosition * parent.width
                    width: (slider.second.visualPosition - slider.first.visualPosition) * parent.width
                    height: parent.height
                    color: Theme.roles.accent
                }
            }
            first.handle: Rectangle {
                x: slider.leftPadding + slider.first.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 18; height: 18; radius: 9
                color: Theme.roles.accent
            }
            second.handle: Rectangle {
                x: slider.leftPadding + slider.second.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 18; height: 18; radius: 9
                color: Theme.roles.accent
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Repeater {
                model: ["start", "end"]
                delegate: ColumnLayout {
                    id: field
                    required property string modelData
                    required property int index
                    Layout.fillWidth: true
                    AppText { text: L10n.tr.text(field.modelData === "start" ? "configDialog.sectionStart" : "configDialog.sectionEnd") }
                    AppTextField {
                        objectName: "config-time-" + field.modelData
                        Layout.fillWidth: true
                        Layout.preferredHeight: 40
                        validator: RegularExpressionValidator { regularExpression: /[0-9:]*/ }
                        text: field.modelData === "start" ? panel.model.startText : panel.model.endText
                        onTextEdited: field.modelData === "start" ? panel.model.typeStart(text) : panel.model.typeEnd(text)
                        onEditingFinished: field.modelData === "start" ? panel.model.finalizeStart() : panel.model.finalizeEnd()
                    }
                }
            }
        }
        RowLayout {
            AppIcon { name: "content_cut"; size: 16 }
            AppText { text: panel.model.selectedLengthText }
        }
        AppText {
            visible: panel.model.chapters.length > 0
            text: L10n.tr.text("configDialog.sectionSelectChapter")
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: panel.model.chapters
                delegate: Chip {
                    required property string modelData
                    required property int index
                    objectName: "config-chapter-" + index
                    label: modelData
                    onActivated: panel.model.selectChapter(index)
                }
            }
        }
    }

    Section {
        visible: panel.model.showFormat
        name: "format"
        title: L10n.tr.text("configDialog.sectionFormat")
        icon: "tune"
        expanded: panel.model.formatExpanded
        Dropdown {
            keyPrefix: "config-video-codec"
            label: L10n.tr.text("settings.videoCodec")
            entries: panel.model.videoCodecs
            currentIndex: panel.model.videoCodecIndex
            onChosen: index => panel.model.chooseVideoCodec(index)
        }
        Dropdown {
            keyPrefix: "config-audio-codec"
            label: L10n.tr.text("settings.audioCodec")
            entries: panel.model.audioCodecs
            currentIndex: panel.model.audioCodecIndex
            onChosen: index => panel.model.chooseAudioCodec(index)
        }
        Dropdown {
            keyPrefix: "config-frame-rate"
            label: L10n.tr.text("settings.frameRate")
            entries: panel.model.frameRates
            currentIndex: panel.model.frameRateIndex
            onChosen: index => panel.model.chooseFrameRate(index)
        }
    }

    Section {
        name: "extras"
        title: L10n.tr.text("configDialog.sectionExtras")
        icon: "auto_awesome"
        expanded: panel.model.extrasExpanded
        CheckRow {
            objectName: "config-embed-thumbnail"
            label: L10n.tr.text("configDialog.embedThumbnail")
            checked: panel.model.embedThumbnail
            onActivated: panel.model.setEmbedThumbnail(!panel.model.embedThumbnail)
        }
        CheckRow {
            objectName: "config-embed-metadata"
            label: L10n.tr.text("configDialog.embedMetadata")
            checked: panel.model.embedMetadata
            onActivated: panel.model.setEmbedMetadata(!panel.model.embedMetadata)
        }
        CheckRow {
            objectName: "config-embed-chapters"
            label: L10n.tr.text("configDialog.embedChapters")
            checked: panel.model.embedChapters
            onActivated: panel.model.setEmbedChapters(!panel.model.embedChapters)
        }
    }

    Section {
        visible: panel.model.showSubtitles
        name: "subtitles"
        title: L10n.tr.text("configDialog.sectionSubtitles")
        icon: "closed_caption"
        hasSwitch: true
        switchOn: panel.model.subtitlesEnabled
        expanded: panel.model.subtitlesExpanded
        onSwitched: on => panel.model.setSubtitlesEnabled(on)

        Hint {
            text: L10n.tr.text(panel.model.hasSubtitleTracks ? "configDialog.subtitleMultiHint" : "configDialog.subtitleNone")
        }
        Repeater {
            model: panel.model.hasSubtitleTracks ? panel.model.subtitleGroups : []
            delegate: RowLayout {
                id: group
                required property configSubtitleGroup modelData
                required property int index
                Layout.fillWidth: true
                RowLayout {
                    Layout.preferredWidth: group.width * 2 / 5
                    Layout.alignment: Qt.AlignTop
                    AppIcon { name: group.modelData.icon === "translate" ? "translate" : "closed_caption" }
                    AppText { Layout.fillWidth: true; text: group.modelData.title; wrapMode: Text.Wrap }
                    Rectangle {
                        visible: group.modelData.selectedCount > 0
                        implicitWidth: Math.max(20, countText.implicitWidth + 10)
                        implicitHeight: 20
                        radius: 10
                        color: Theme.roles.accent
                        AppText { id: countText; anchors.centerIn: parent; text: group.modelData.selectedCount; color: Theme.roles.onAccent }
                    }
                }
                Flow {
                    Layout.preferredWidth: group.width * 3 / 5
                    spacing: 6
                    Repeater {
                        model: group.modelData.chips
                        delegate: Chip {
                            required property configSubtitleChip modelData
                            required property int index
                            objectName: "config-subtitle-" + group.index + "-" + index
                            label: modelData.label
                            selected: modelData.selected
                            exclusive: true
                            onActivated: panel.model.toggleSubtitle(group.index, index)
                        }
                    }
                    Chip {
                        objectName: "config-subtitle-pill-" + group.index
                        visible: group.modelData.pill.length > 0
                        label: group.modelData.pill
                        onActivated: panel.model.toggleSubtitleGroup(group.index)
                    }
                }
            }
        }
        CheckRow {
            visible: panel.model.hasSubtitleTracks
            objectName: "config-include-auto"
            label: L10n.tr.text("configDialog.includeAutoTranslated")
            checked: panel.model.includeAutoSubs
            onActivated: panel.model.setIncludeAutoSubs(!panel.model.includeAutoSubs)
        }
        Dropdown {
            visible: panel.model.hasSubtitleTracks
            keyPrefix: "config-subtitle-format"
            label: L10n.tr.text("configDialog.subtitleFormat")
            entries: panel.model.subtitleFormats
            currentIndex: panel.model.subtitleFormatIndex
            onChosen: index => panel.model.chooseSubtitleFormat(index)
        }
        CheckRow {
            visible: panel.model.hasSubtitleTracks && panel.model.showSubtitleOnly
            objectName: "config-subtitle-only"
            label: L10n.tr.text("configDialog.subtitleOnly")
            checked: panel.model.subtitleOnly
            onActivated: panel.model.setSubtitleOnly(!panel.model.subtitleOnly)
        }
        Hint {
            visible: panel.model.hasSubtitleTracks && panel.model.showSubtitleOnly
            text: L10n.tr.text("configDialog.subtitleOnlyHint")
        }
    }
}
