pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Blur: boxes hidden for the whole video, or one box pinned along a moving subject.
StudioPanelCard {
    id: panel
    objectName: "studio-blur-panel"
    required property StudioScreenController studio
    readonly property studioBlurView view: studio.blur
    readonly property string stagePath: studio.inputPath
    // Where the stage's playhead stands, in ms.
    property real positionMs: 0

    Repeater {
        // A new input makes a new stage, with a player of its own.
        model: panel.stagePath.length > 0 ? [panel.stagePath] : []
        delegate: StudioVideoStage {
            width: panel.width - 2 * panel.padding
            source: panel.studio.previews
            path: panel.stagePath
            stageAspect: panel.view.aspect
            onPositionReported: (ms) => {
                panel.studio.setBlurPlayhead(ms)
                panel.positionMs = ms
            }
            Item {
                id: stageLayer
                anchors.fill: parent
                Repeater {
                    // The other boxes of the fixed style, each a tap away from being edited.
                    model: panel.view.tracking ? [] : panel.view.boxes
                    delegate: Rectangle {
                        id: other
                        required property rect modelData
                        required property int index
                        visible: index !== panel.view.selected
                        x: modelData.x * stageLayer.width
                        y: modelData.y * stageLayer.height
                        width: modelData.width * stageLayer.width
                        height: modelData.height * stageLayer.height
                        color: Qt.rgba(0, 0, 0, 0.18)
                        border.width: 1.2
                        border.color: Qt.rgba(1, 1, 1, 0.6)
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: panel.studio.selectBlurBox(other.index)
                        }
                    }
                }
                StudioCropBox {
                    objectName: "studio-blur-box"
                    anchors.fill: parent
                    dim: false
                    // The tracked box moves with the playhead; the fixed one stands still.
                    box: panel.view.tracking ? panel.trackedBox(panel.positionMs)
                                             : panel.view.boxes[panel.view.selected] ?? Qt.rect(0.3, 0.3, 0.4, 0.4)
                    onDragged: (handle, dx, dy) => panel.studio.dragBlurBox(handle, dx, dy, width, height)
                }
            }
        }
    }
    // Read again with every change of the options as well as of the playhead.
    function trackedBox(ms: real): rect {
        return panel.view.tracking ? panel.studio.blurBoxAt(ms) : Qt.rect(0, 0, 0, 0)
    }

    StudioCaption {
        text: L10n.tr.text(panel.view.captionKey)
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.blur.tracking")
        StudioSegmented {
            choices: panel.view.trackingModes
            onChosen: (value) => panel.studio.setBlurTracking(value)
        }
    }

    // Fixed style: the boxes.
    Column {
        visible: !panel.view.tracking
        width: parent.width
        spacing: 8
        Item {
            width: parent.width
            height: addBox.implicitHeight
            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                AppText {
                    text: L10n.tr.text("studio.blur.areas")
                    weight: Font.DemiBold
                }
                AppText {
                    text: panel.view.boxCountText
                    color: Theme.roles.textMuted
                }
            }
            AppButton {
                id: addBox
                objectName: "studio-blur-add-box"
                anchors.right: parent.right
                variant: "text"
                iconName: "add"
                text: L10n.tr.text("studio.blur.addBox")
                onClicked: panel.studio.addBlurBox()
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: panel.view.boxLabels
                delegate: StudioCutChip {
                    required property string modelData
                    required property int index
                    objectName: "studio-blur-area-" + index
                    label: modelData
                    icon: ""
                    tint: Theme.roles.accent
                    selected: index === panel.view.selected
                    onTapped: panel.studio.selectBlurBox(index)
                    onRemoved: panel.studio.removeBlurBox(index)
                }
            }
        }
    }

    // Motion style: the pins.
    Column {
        visible: panel.view.tracking
        width: parent.width
        spacing: 8
        Item {
            width: parent.width
            height: pinHere.implicitHeight
            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                AppText {
                    text: L10n.tr.text("studio.blur.trackingPoints")
                    weight: Font.DemiBold
                }
                AppText {
                    text: panel.view.pinCountText
                    color: Theme.roles.textMuted
                }
            }
            AppButton {
                id: pinHere
                objectName: "studio-blur-pin"
                anchors.right: parent.right
                variant: "text"
                iconName: "push_pin"
                text: L10n.tr.text("studio.blur.pinHere")
                onClicked: panel.studio.pinBlurHere()
            }
        }
        StudioCaption {
            visible: panel.view.pins.length === 0
            text: L10n.tr.text("studio.blur.noPoints")
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: panel.view.pins
                delegate: StudioCutChip {
                    required property string modelData
                    required property int index
                    objectName: "studio-blur-pin-" + index
                    label: modelData
                    icon: "push_pin"
                    tint: Theme.roles.accent
                    onRemoved: panel.studio.removeBlurKey(index)
                }
            }
        }
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.blur.style")
        StudioSegmented {
            choices: panel.view.styles
            onChosen: (value) => panel.studio.setBlurStyle(value)
        }
    }
    Item {
        width: parent.width
        height: strengthValue.implicitHeight
        AppText {
            anchors.left: parent.left
            text: L10n.tr.text("studio.denoise.strength")
            textStyle: Theme.type.labelMedium
            weight: Font.DemiBold
            color: Theme.roles.textSecondary
        }
        AppText {
            id: strengthValue
            objectName: "studio-blur-strength"
            anchors.right: parent.right
            text: panel.view.strength
            weight: Font.Bold
            color: Theme.roles.text
        }
    }
    AppSlider {
        width: parent.width
        from: 4
        to: 30
        stepSize: 1
        snapMode: AppSlider.SnapAlways
        value: panel.view.strength
        onMoved: panel.studio.setBlurStrength(Math.round(value))
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        enabled: panel.view.runEnabled
        text: L10n.tr.text("studio.blur.action")
        onClicked: panel.studio.process()
    }
}
