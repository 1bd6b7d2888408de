import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Compress: by a quality level or to a target size, with a size estimate.
StudioPanelCard {
    id: panel
    objectName: "studio-compress-panel"
    required property StudioScreenController studio

    StudioConfigRow {
        visible: panel.studio.compressTargetOffered
        label: L10n.tr.text("studio.modeLabel")
        StudioSegmented {
            choices: panel.studio.compressModes
            onChosen: (value) => panel.studio.setCompressMode(value)
        }
    }
    Column {
        visible: panel.studio.compressTargetMode
        width: parent.width
        spacing: 8
        Row {
            width: parent.width
            AppText {
                width: parent.width - value.width
                text: L10n.tr.text("studio.compress.targetSize")
                weight: Font.DemiBold
                color: Theme.roles.textSecondary
            }
            AppText {
                id: value
                objectName: "studio-compress-target"
                text: panel.studio.compressTargetText
                weight: Font.Bold
                color: Theme.roles.text
            }
        }
        AppSlider {
            width: parent.width
            from: panel.studio.compressTargetBottom
            to: panel.studio.compressTargetTop
            stepSize: panel.studio.compressTargetStep
            snapMode: AppSlider.SnapAlways
            value: panel.studio.compressTargetValue
            onMoved: panel.studio.setCompressTarget(value)
        }
        StudioChipFlow {
            width: parent.width
            choices: panel.studio.compressTargetChips
            onChosen: (value) => panel.studio.setCompressTarget(Number(value))
        }
        AppText {
            width: parent.width
            wrapMode: Text.Wrap
            text: panel.studio.compressInputMB.length > 0
                  ? L10n.tr.named("studio.compress.targetHintWithSource", {size: panel.studio.compressInputMB})
                  : L10n.tr.text("studio.compress.targetHint")
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
    }
    StudioConfigRow {
        visible: !panel.studio.compressTargetMode
        label: L10n.tr.text(panel.studio.audioOnly ? "studio.compress.audioQuality" : "studio.compress.compression")
        caption: L10n.tr.text(panel.studio.compressCaptionKey)
        StudioSegmented {
            choices: panel.studio.compressLevels
            onChosen: (value) => panel.studio.setCompressLevel(value)
        }
    }
    StudioConfigRow {
        visible: !panel.studio.audioOnly
        label: L10n.tr.text("studio.compress.resolution")
        StudioChipFlow {
            width: parent.width
            choices: panel.studio.compressResolutions
            onChosen: (value) => panel.studio.setCompressResolution(value)
        }
    }
    StudioToggleRow {
        visible: !panel.studio.audioOnly
        title: L10n.tr.text("studio.compress.h265Title")
        subtitle: L10n.tr.text("studio.compress.h265Subtitle")
        checked: panel.studio.compressH265
        onToggled: (on) => panel.studio.compressH265 = on
    }
    Rectangle {
        visible: panel.studio.compressEstimate.length > 0
        width: parent.width
        height: 44
        radius: 10
        color: Theme.withAlpha(Theme.roles.accent, 0.08)
        Row {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 8
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "data_usage"
                color: Theme.roles.accent
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 36 - estimate.width
                text: L10n.tr.text(panel.studio.compressTargetMode ? "studio.compress.targetOutput"
                                                                   : "studio.compress.estimatedOutput")
                color: Theme.roles.text
            }
            AppText {
                id: estimate
                objectName: "studio-compress-estimate"
                anchors.verticalCenter: parent.verticalCenter
                text: panel.studio.compressEstimate
                weight: Font.Bold
                color: Theme.roles.text
            }
        }
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text("studio.compress.action")
        enabled: !panel.studio.batchRunning
        onClicked: panel.studio.process()
    }
}
