pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Text and logo: captions or a picture burnt into the video, placed on the stage.
StudioPanelCard {
    id: panel
    objectName: "studio-overlay-panel"
    required property StudioScreenController studio
    readonly property studioOverlayView view: studio.overlay
    readonly property string stagePath: studio.inputPath
    // Where the stage's playhead stands, in ms.
    property real positionMs: 0
    // What a caption row reads while its list shrinks under it.
    property studioCaptionRow emptyCaption

    Repeater {
        // A new input makes a new stage, with a player of its own.
        model: panel.stagePath.length > 0 ? [panel.stagePath] : []
        delegate: StudioVideoStage {
            width: panel.width - 2 * panel.padding
            source: panel.studio.previews
            path: panel.stagePath
            stageAspect: panel.view.aspect
            onPositionReported: (ms) => {
                panel.studio.setOverlayPlayhead(ms)
                panel.positionMs = ms
            }
            Item {
                id: stageLayer
                anchors.fill: parent
                Repeater {
                    // Counted, so that a drag's own changes keep the delegate it holds.
                    model: panel.view.logo ? 0 : panel.view.captions.length
                    delegate: Rectangle {
                        id: drawn
                        required property int index
                        readonly property studioCaptionRow modelData: panel.view.captions[index] ?? panel.emptyCaption
                        readonly property bool active: !modelData.timed
                            || (modelData.startMs <= panel.positionMs && panel.positionMs <= modelData.endMs)
                        objectName: "studio-caption-drawn-" + index
                        visible: modelData.text.length > 0 && (active || modelData.selected)
                        opacity: active ? 1 : 0.35
                        width: label.implicitWidth + 12
                        height: label.implicitHeight + 6
                        x: modelData.x * stageLayer.width - width / 2
                        y: modelData.y * stageLayer.height - height / 2
                        color: modelData.box ? Qt.rgba(0, 0, 0, 0.5) : "transparent"
                        border.width: modelData.selected ? 1.4 : 0
                        border.color: Theme.withAlpha(Theme.roles.accent, 0.9)
                        Text {
                            id: label
                            anchors.centerIn: parent
                            text: drawn.modelData.text
                            color: drawn.modelData.colour
                            font.pixelSize: Math.max(8, Math.min(90, drawn.modelData.size * stageLayer.height / 640))
                            font.weight: drawn.modelData.heavy ? Font.Black : Font.Bold
                            lineHeight: 1.1
                            style: drawn.modelData.outline ? Text.Outline : Text.Normal
                            styleColor: "black"
                        }
                        StudioDragArea {
                            anchors.fill: parent
                            frame: stageLayer
                            cursorShape: drawn.modelData.selected ? Qt.SizeAllCursor : Qt.PointingHandCursor
                            onPressed: if (!drawn.modelData.selected) panel.studio.selectCaption(drawn.index)
                            onStepped: (dx, dy) => {
                                if (drawn.modelData.selected)
                                    panel.studio.dragCaption(dx, dy, stageLayer.width, stageLayer.height)
                            }
                        }
                    }
                }
                Image {
                    id: logo
                    objectName: "studio-logo-drawn"
                    visible: panel.view.logo && panel.view.hasLogo
                    source: visible ? panel.view.logoUrl : ""
                    width: panel.view.logoScale * stageLayer.width
                    height: implicitWidth > 0 ? width * implicitHeight / implicitWidth : width
                    x: panel.view.logoX * stageLayer.width - width / 2
                    y: panel.view.logoY * stageLayer.height - height / 2
                    fillMode: Image.PreserveAspectFit
                    asynchronous: true
                    Rectangle {
                        anchors.fill: parent
                        color: "transparent"
                        border.width: 1.2
                        border.color: Theme.withAlpha(Theme.roles.accent, 0.8)
                    }
                    StudioDragArea {
                        anchors.fill: parent
                        frame: stageLayer
                        cursorShape: Qt.SizeAllCursor
                        onStepped: (dx, dy) => panel.studio.dragLogo(dx, dy, stageLayer.width, stageLayer.height)
                    }
                }
            }
        }
    }
    StudioSegmented {
        choices: panel.view.modes
        onChosen: (value) => panel.studio.setOverlayMode(value)
    }

    // Text mode: the captions and the selected one's editor.
    Column {
        visible: !panel.view.logo
        width: parent.width
        spacing: 10
        Item {
            width: parent.width
            height: addCaption.implicitHeight
            Row {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 6
                AppText {
                    text: L10n.tr.text("studio.overlay.captions")
                    weight: Font.DemiBold
                }
                AppText {
                    objectName: "studio-caption-count"
                    text: panel.view.countText
                    color: Theme.roles.textMuted
                }
            }
            AppButton {
                id: addCaption
                objectName: "studio-caption-add"
                anchors.right: parent.right
                variant: "text"
                iconName: "add"
                text: L10n.tr.text("studio.overlay.addCaption")
                onClicked: panel.studio.addCaption()
            }
        }
        StudioCaption {
            visible: panel.view.captions.length === 0
            text: L10n.tr.text("studio.overlay.captionsHint")
        }
        Repeater {
            model: panel.view.captions
            delegate: StudioCaptionRow {
                required property int index
                required property studioCaptionRow modelData
                objectName: "studio-caption-row-" + index
                entry: modelData
                onTapped: panel.studio.selectCaption(index)
                onRemoved: panel.studio.removeCaption(index)
            }
        }
        Column {
            visible: panel.view.selected >= 0
            width: parent.width
            spacing: 12
            AppTextField {
                id: captionText
                objectName: "studio-caption-text"
                width: parent.width
                implicitHeight: 40
                font.pixelSize: 16
                placeholderText: L10n.tr.text("studio.overlay.captionTextHint")
                // Set only when another caption is selected, so typing keeps its place.
                property int shownCaption: -2
                function follow() {
                    if (shownCaption !== panel.view.selected || !activeFocus) {
                        shownCaption = panel.view.selected
                        if (text !== panel.view.selectedText)
                            text = panel.view.selectedText
                    }
                }
                Component.onCompleted: follow()
                Connections {
                    target: panel
                    function onViewChanged() { captionText.follow() }
                }
                onTextChanged: if (activeFocus) panel.studio.setCaptionText(text)
            }
            StudioConfigRow {
                label: L10n.tr.text("studio.overlay.size")
                StudioSegmented {
                    choices: panel.view.sizes
                    onChosen: (value) => panel.studio.setCaptionSize(Number(value))
                }
            }
            StudioConfigRow {
                label: L10n.tr.text("studio.overlay.colour")
                Row {
                    spacing: 10
                    Repeater {
                        model: panel.view.colours
                        delegate: Rectangle {
                            id: swatch
                            required property studioChoice modelData
                            objectName: "studio-caption-colour-" + modelData.value
                            width: 26
                            height: 26
                            radius: 13
                            color: modelData.label
                            border.width: modelData.selected ? 2.4 : 1
                            border.color: modelData.selected ? Theme.roles.accent : Theme.withAlpha(Theme.roles.outline, 0.4)
                            MouseArea {
                                anchors.fill: parent
                                cursorShape: Qt.PointingHandCursor
                                onClicked: panel.studio.setCaptionColour(swatch.modelData.value)
                            }
                        }
                    }
                }
            }
            StudioConfigRow {
                label: L10n.tr.text("studio.overlay.font.label")
                StudioChipFlow {
                    width: parent.width
                    choices: panel.view.fonts
                    onChosen: (value) => panel.studio.setCaptionFont(value)
                }
            }
            StudioToggleRow {
                title: L10n.tr.text("studio.overlay.outline")
                subtitle: L10n.tr.text("studio.overlay.outlineHint")
                checked: panel.view.outline
                onToggled: (on) => panel.studio.setCaptionOutline(on)
            }
            StudioToggleRow {
                title: L10n.tr.text("studio.overlay.bgBar")
                subtitle: L10n.tr.text("studio.overlay.bgBarHint")
                checked: panel.view.box
                onToggled: (on) => panel.studio.setCaptionBox(on)
            }
            StudioCaption {
                text: L10n.tr.text("studio.overlay.dragCaption")
            }
            StudioToggleRow {
                title: L10n.tr.text("studio.overlay.timed")
                subtitle: L10n.tr.text("studio.overlay.timedHint")
                checked: panel.view.timed
                onToggled: (on) => panel.studio.setCaptionTimed(on)
            }
            Column {
                visible: panel.view.windowShown
                width: parent.width
                spacing: 2
                RangeSlider {
                    id: window
                    objectName: "studio-caption-window"
                    width: parent.width
                    height: 32
                    from: 0
                    to: Math.max(1, panel.view.durationMs)
                    // Both thumbs from the state, again after each change.
                    function follow() { setValues(panel.view.windowStart, panel.view.windowEnd) }
                    Component.onCompleted: follow()
                    Connections {
                        target: panel
                        function onViewChanged() {
                            if (!window.first.pressed && !window.second.pressed)
                                window.follow()
                        }
                    }
                    first.onMoved: panel.studio.setCaptionWindow(Math.round(first.value), Math.round(second.value))
                    second.onMoved: panel.studio.setCaptionWindow(Math.round(first.value), Math.round(second.value))
                }
                Item {
                    width: parent.width
                    height: shownFor.implicitHeight
                    AppText {
                        anchors.left: parent.left
                        text: panel.view.startText
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textMuted
                    }
                    AppText {
                        id: shownFor
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: panel.view.shownFor
                        textStyle: Theme.type.bodySmall
                        weight: Font.DemiBold
                        color: Theme.roles.accent
                    }
                    AppText {
                        anchors.right: parent.right
                        text: panel.view.endText
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textMuted
                    }
                }
            }
        }
    }

    // Logo mode: the picture, its size and place.
    Column {
        visible: panel.view.logo
        width: parent.width
        spacing: 10
        Row {
            width: parent.width
            spacing: 10
            AppButton {
                id: chooseLogo
                objectName: "studio-logo-choose"
                variant: "outlined"
                iconName: "image"
                text: L10n.tr.text(panel.view.hasLogo ? "studio.replaceFile" : "studio.overlay.chooseLogo")
                onClicked: panel.studio.pickLogo()
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - chooseLogo.width - 10
                text: panel.view.logoName
                elide: Text.ElideMiddle
                maximumLineCount: 1
                color: Theme.roles.text
            }
        }
        StudioCaption {
            visible: panel.view.hasLogo
            text: L10n.tr.text("studio.overlay.dragLogo")
        }
        Item {
            visible: panel.view.hasLogo
            width: parent.width
            height: logoPercent.implicitHeight
            AppText {
                anchors.left: parent.left
                text: L10n.tr.text("studio.overlay.size")
                textStyle: Theme.type.labelMedium
                weight: Font.DemiBold
                color: Theme.roles.textSecondary
            }
            AppText {
                id: logoPercent
                objectName: "studio-logo-percent"
                anchors.right: parent.right
                text: panel.view.logoPercent
                weight: Font.Bold
                color: Theme.roles.text
            }
        }
        AppSlider {
            visible: panel.view.hasLogo
            objectName: "studio-logo-scale"
            width: parent.width
            from: 0.05
            to: 0.6
            stepSize: 0.01
            snapMode: AppSlider.SnapAlways
            value: panel.view.logoScale
            onMoved: panel.studio.setLogoScale(Math.round(value * 100) / 100)
        }
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        enabled: panel.view.runEnabled
        text: L10n.tr.text("studio.overlay.action")
        onClicked: panel.studio.process()
    }
}
