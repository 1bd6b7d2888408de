pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Crop and rotate: quarter turns, mirrors and a crop of a chosen ratio.
StudioPanelCard {
    id: panel
    objectName: "studio-transform-panel"
    required property StudioScreenController studio
    readonly property studioTransformView view: studio.transform
    readonly property string stagePath: studio.inputPath

    Repeater {
        // A new input makes a new stage, with a player of its own.
        model: panel.stagePath.length > 0 ? [panel.stagePath] : []
        delegate: StudioVideoStage {
            width: panel.width - 2 * panel.padding
            source: panel.studio.previews
            path: panel.stagePath
            stageAspect: panel.view.stageAspect
            quarterTurns: panel.view.turns
            flipH: panel.view.flipH
            flipV: panel.view.flipV
            StudioCropBox {
                anchors.fill: parent
                box: panel.view.crop
                dim: true
                onDragged: (handle, dx, dy) => panel.studio.dragCropBox(handle, dx, dy, width, height)
            }
        }
    }
    StudioCaption {
        text: L10n.tr.text("studio.transform.caption")
    }
    Row {
        width: parent.width
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - reset.width
            text: L10n.tr.text("studio.transform.rotateFlip")
            textStyle: Theme.type.labelMedium
            weight: Font.DemiBold
            color: Theme.roles.textSecondary
        }
        AppButton {
            id: reset
            objectName: "studio-transform-reset"
            visible: panel.view.changed
            variant: "text"
            text: L10n.tr.text("studio.transform.reset")
            onClicked: panel.studio.resetTransform()
        }
    }
    Row {
        spacing: 6
        AppIconButton {
            objectName: "studio-rotate-left"
            iconName: "rotate_left"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.tr.text("studio.transform.rotateLeft")
            onClicked: panel.studio.rotate(-1)
        }
        AppIconButton {
            objectName: "studio-rotate-right"
            iconName: "rotate_right"
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.tr.text("studio.transform.rotateRight")
            onClicked: panel.studio.rotate(1)
        }
        AppIconButton {
            objectName: "studio-flip-h"
            iconName: "swap_horiz"
            selected: panel.view.flipH
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.tr.text("studio.transform.flipHorizontal")
            onClicked: panel.studio.toggleFlipH()
        }
        AppIconButton {
            objectName: "studio-flip-v"
            iconName: "swap_vert"
            selected: panel.view.flipV
            ToolTip.visible: hovered
            ToolTip.delay: 500
            ToolTip.text: L10n.tr.text("studio.transform.flipVertical")
            onClicked: panel.studio.toggleFlipV()
        }
        AppText {
            anchors.verticalCenter: parent.verticalCenter
            visible: panel.view.angleText.length > 0
            text: panel.view.angleText
            weight: Font.Bold
            color: Theme.roles.text
        }
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.transform.cropRatio")
        StudioChipFlow {
            width: parent.width
            choices: panel.view.ratios
            onChosen: (value) => panel.studio.chooseCropRatio(value)
        }
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text("studio.transform.action")
        onClicked: panel.studio.process()
    }
}
