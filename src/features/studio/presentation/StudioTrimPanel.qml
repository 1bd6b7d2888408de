pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Trim: one range kept, or any number of ranges cut out.
StudioPanelCard {
    id: panel
    objectName: "studio-trim-panel"
    required property StudioScreenController studio
    readonly property studioTrimView trim: studio.trim
    readonly property color tint: trim.cut ? Theme.roles.danger : Theme.roles.accent

    AppText {
        visible: panel.trim.durationMs < 1
        width: parent.width
        wrapMode: Text.Wrap
        text: L10n.tr.text("studio.trim.noDuration")
        color: Theme.roles.textMuted
    }
    Column {
        visible: panel.trim.durationMs >= 1
        width: parent.width
        spacing: 14

        StudioInputPreview {
            studio: panel.studio
            offersStart: true
            offersEnd: true
            seekToken: panel.trim.seekToken
            seekMs: panel.trim.seekMs
            // The playhead is there already: no seek.
            onSetStart: (ms) => panel.studio.setTrimStart(ms)
            onSetEnd: (ms) => panel.studio.setTrimEnd(ms)
        }
        StudioSegmented {
            choices: panel.trim.modes
            onChosen: (value) => panel.studio.setTrimMode(value)
        }
        Row {
            id: stats
            width: parent.width
            Repeater {
                model: [
                    {key: "studio.trim.statStart", value: panel.trim.startText, strong: false},
                    {key: panel.trim.cut ? "studio.trim.statSelection" : "studio.trim.statClip",
                     value: panel.trim.lengthText, strong: true},
                    {key: "studio.trim.statEnd", value: panel.trim.endText, strong: false}
                ]
                delegate: Column {
                    id: figure
                    required property var modelData
                    required property int index
                    width: stats.width / 3
                    spacing: 2
                    AppText {
                        width: parent.width
                        horizontalAlignment: figure.index === 0 ? Text.AlignLeft
                                           : figure.index === 1 ? Text.AlignHCenter : Text.AlignRight
                        text: L10n.tr.text(figure.modelData.key)
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textMuted
                    }
                    AppText {
                        objectName: "studio-trim-stat-" + figure.index
                        width: parent.width
                        horizontalAlignment: figure.index === 0 ? Text.AlignLeft
                                           : figure.index === 1 ? Text.AlignHCenter : Text.AlignRight
                        text: figure.modelData.value
                        weight: Font.Bold
                        color: figure.modelData.strong ? panel.tint : Theme.roles.text
                    }
                }
            }
        }
        RangeSlider {
            id: slider
            objectName: "studio-trim-slider"
            width: parent.width
            height: 32
            from: 0
            to: Math.max(1, panel.trim.durationMs)
            // Both thumbs from the state, again after each change it refuses.
            function follow() { setValues(panel.trim.startMs, panel.trim.endMs) }
            Component.onCompleted: follow()
            onToChanged: follow()
            first.onMoved: panel.studio.setTrimRange(Math.round(first.value), Math.round(second.value))
            second.onMoved: panel.studio.setTrimRange(Math.round(first.value), Math.round(second.value))
            first.onPressedChanged: if (!first.pressed) follow()
            second.onPressedChanged: if (!second.pressed) follow()
            Connections {
                target: panel.studio
                function onChanged() { if (!slider.first.pressed && !slider.second.pressed) slider.follow() }
            }
            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 4
                radius: 2
                color: Theme.withAlpha(panel.tint, 0.18)
                Rectangle {
                    x: slider.first.visualPosition * parent.width
                    width: (slider.second.visualPosition - slider.first.visualPosition) * parent.width
                    height: parent.height
                    radius: 2
                    color: panel.tint
                }
            }
        }
        Column {
            visible: panel.trim.cut
            width: parent.width
            spacing: 12
            StudioTimelineBar {
                objectName: "studio-trim-timeline"
                width: parent.width
                durationMs: panel.trim.durationMs
                startMs: panel.trim.startMs
                endMs: panel.trim.endMs
                cuts: panel.trim.cuts
            }
            AppButton {
                objectName: "studio-trim-add-cut"
                variant: "outlined"
                cornerRadius: height / 2
                iconName: "content_cut"
                foreground: Theme.roles.danger
                text: L10n.tr.text("studio.trim.addCut")
                onClicked: panel.studio.addTrimCut()
            }
            Flow {
                visible: panel.trim.cuts.length > 0
                width: parent.width
                spacing: 8
                Repeater {
                    model: panel.trim.cuts
                    delegate: StudioCutChip {
                        required property studioCutEntry modelData
                        required property int index
                        label: modelData.label
                        onRemoved: panel.studio.removeTrimCut(index)
                    }
                }
            }
            StudioCaption {
                visible: panel.trim.summary.length > 0
                objectName: "studio-trim-summary"
                text: panel.trim.summary
            }
        }
        StudioOutputRow {
            studio: panel.studio
        }
        StudioProcessButton {
            objectName: "studio-run"
            text: L10n.tr.text(panel.trim.actionKey)
            onClicked: panel.studio.process()
        }
    }
}
