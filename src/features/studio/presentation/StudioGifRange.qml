pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The range of a GIF or WebP, at most 15 seconds, with its smoothness and size.
Column {
    id: range
    required property StudioScreenController studio
    spacing: 10

    AppText {
        visible: range.studio.durationMs < 1
        text: L10n.tr.text("studio.gif.readingLength")
        color: Theme.roles.textMuted
    }
    Column {
        visible: range.studio.durationMs >= 1
        width: range.width
        spacing: 10
        StudioInputPreview {
            studio: range.studio
            isVideo: true
            keyPrefix: "gif-"
            seekToken: range.studio.gifSeekToken
            seekMs: range.studio.gifSeekMs
            onPositionReported: (ms) => range.studio.setGifPlayhead(ms)
        }
        Rectangle {
            width: parent.width
            height: 40
            radius: 10
            color: Theme.withAlpha(Theme.roles.accent, 0.08)
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                x: 12
                width: parent.width - 24 - covers.width
                text: L10n.tr.text("studio.gif.covers")
                color: Theme.roles.text
            }
            AppText {
                id: covers
                objectName: "studio-gif-covers"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 12
                text: range.studio.gifCovers
                weight: Font.Bold
                color: Theme.roles.text
            }
        }
        AppText {
            text: L10n.tr.text("studio.gif.startsAt")
            weight: Font.DemiBold
            color: Theme.roles.textSecondary
        }
        AppSlider {
            width: parent.width
            from: 0
            to: Math.max(1, range.studio.gifLargestStartMs)
            value: Math.min(range.studio.gifStartMs, range.studio.gifLargestStartMs)
            onMoved: range.studio.setGifStart(Math.round(value))
        }
        Row {
            spacing: 6
            Repeater {
                model: [-1000, -100, 100, 1000]
                delegate: AppButton {
                    required property int modelData
                    variant: "outlined"
                    text: (modelData < 0 ? "\u2212 " : "+ ") + Math.abs(modelData / 1000) + "s"
                    onClicked: range.studio.nudgeGifStart(modelData)
                }
            }
            AppButton {
                objectName: "studio-gif-start-at-playhead"
                variant: "text"
                text: L10n.tr.text("studio.gif.startAtPlayhead")
                onClicked: range.studio.gifStartAtPlayhead()
            }
        }
        AppText {
            width: parent.width
            wrapMode: Text.Wrap
            text: L10n.tr.text("studio.gif.startHint")
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
        Row {
            width: parent.width
            AppText {
                width: parent.width - length.width
                text: L10n.tr.text("studio.gif.length")
                weight: Font.DemiBold
                color: Theme.roles.textSecondary
            }
            AppText {
                id: length
                text: range.studio.gifLengthText
                weight: Font.Bold
                color: Theme.roles.text
            }
        }
        StudioChipFlow {
            width: parent.width
            choices: range.studio.gifLengthChips
            onChosen: (value) => range.studio.setGifLength(Number(value))
        }
        AppSlider {
            width: parent.width
            from: 500
            to: 15000
            stepSize: 500
            snapMode: AppSlider.SnapAlways
            value: Math.max(500, Math.min(15000, range.studio.gifLengthMs))
            onMoved: range.studio.setGifLength(Math.round(value))
        }
        AppText {
            width: parent.width
            wrapMode: Text.Wrap
            text: L10n.tr.named("studio.gif.lengthHint", {seconds: 15})
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
        StudioConfigRow {
            label: L10n.tr.text("studio.gif.smoothness")
            StudioSegmented {
                choices: range.studio.gifFpsChoices
                onChosen: (value) => range.studio.setGifFps(value)
            }
        }
        StudioConfigRow {
            label: L10n.tr.text("studio.gif.size")
            StudioSegmented {
                choices: range.studio.gifWidthChoices
                onChosen: (value) => range.studio.setGifWidth(value)
            }
        }
        Row {
            width: parent.width
            spacing: 8
            AppIcon {
                name: "data_usage"
            }
            AppText {
                width: parent.width - 36 - rough.width
                text: L10n.tr.text("studio.gif.roughSize")
                color: Theme.roles.textSecondary
            }
            AppText {
                id: rough
                text: range.studio.gifEstimate
                weight: Font.DemiBold
                color: Theme.roles.text
            }
        }
    }
}
