pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Convert: the formats that fit the input, grouped, with the chosen one's options.
StudioPanelCard {
    id: panel
    objectName: "studio-convert-panel"
    required property StudioScreenController studio

    Repeater {
        model: panel.studio.convertGroups
        delegate: Column {
            id: group
            required property studioFormatGroup modelData
            width: panel.width - 40
            spacing: 8
            AppText {
                visible: group.modelData.titleKey.length > 0
                text: L10n.tr.text(group.modelData.titleKey)
                textStyle: Theme.type.labelMedium
                weight: Font.DemiBold
                color: Theme.roles.textSecondary
            }
            StudioChipFlow {
                width: group.width
                choices: group.modelData.formats
                onChosen: (value) => panel.studio.setConvertFormat(value)
            }
        }
    }
    AppText {
        width: parent.width
        wrapMode: Text.Wrap
        text: panel.studio.convertCaption
        textStyle: Theme.type.bodySmall
        color: Theme.roles.textMuted
    }
    StudioConfigRow {
        visible: panel.studio.convertKind === "video"
        label: L10n.tr.text("studio.convert.quality")
        StudioSegmented {
            choices: panel.studio.convertQualities
            onChosen: (value) => panel.studio.setConvertQuality(value)
        }
    }
    AppText {
        visible: panel.studio.convertKind === "lossless"
        text: L10n.tr.text("studio.convert.lossless")
        textStyle: Theme.type.bodySmall
        color: Theme.roles.textMuted
    }
    StudioConfigRow {
        visible: panel.studio.convertKind === "audio"
        label: L10n.tr.text("studio.convert.bitrate")
        StudioChipFlow {
            width: parent.width
            choices: panel.studio.convertBitrates
            onChosen: (value) => panel.studio.setConvertAudioKbps(value)
        }
    }
    StudioGifRange {
        visible: panel.studio.convertKind === "animated"
        width: parent.width
        studio: panel.studio
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text("studio.convert.action")
        enabled: !panel.studio.batchRunning
        onClicked: panel.studio.process()
    }
}
