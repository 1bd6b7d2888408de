pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Audio to video: a waveform of the sound, or a still cover picture.
StudioPanelCard {
    id: panel
    objectName: "studio-tovideo-panel"
    required property StudioScreenController studio
    readonly property studioToVideoView view: studio.tovideo
    // Display colours of the swatches; ffmpeg draws its own colour of each name.
    readonly property var swatches: ({cyan: "#00E5FF", white: "#FFFFFF", red: "#F44336",
                                      green: "#4CAF50", yellow: "#FFEB3B"})

    StudioInputPreview {
        studio: panel.studio
        isVideo: false
    }
    StudioConfigRow {
        label: L10n.tr.text("studio.tovideo.visual")
        caption: L10n.tr.text(panel.view.captionKey)
        StudioSegmented {
            choices: panel.view.modes
            onChosen: (value) => panel.studio.setToVideoMode(value)
        }
    }
    StudioConfigRow {
        visible: !panel.view.cover
        label: L10n.tr.text("studio.tovideo.waveformColour")
        Row {
            spacing: 10
            Repeater {
                model: panel.view.colors
                delegate: Rectangle {
                    id: swatch
                    required property studioChoice modelData
                    objectName: "studio-colour-" + modelData.value
                    width: 26
                    height: 26
                    radius: 13
                    color: panel.swatches[modelData.value]
                    border.width: modelData.selected ? 2.4 : 1
                    border.color: modelData.selected ? Theme.roles.accent : Theme.withAlpha(Theme.roles.outline, 0.4)
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: panel.studio.setToVideoColor(swatch.modelData.value)
                    }
                }
            }
        }
    }
    StudioConfigRow {
        visible: panel.view.cover
        label: L10n.tr.text("studio.tovideo.coverImage")
        Rectangle {
            objectName: "studio-cover-picker"
            width: parent.width
            height: 56
            radius: 10
            color: "transparent"
            border.width: 1
            border.color: Theme.tone.border
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: panel.studio.pickCover()
            }
            Row {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 12
                spacing: 10
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 64
                    height: 40
                    radius: 6
                    clip: true
                    color: Theme.withAlpha(Theme.roles.text, 0.06)
                    AppIcon {
                        anchors.centerIn: parent
                        visible: panel.view.coverUrl.length === 0
                        name: "image"
                        color: Theme.roles.textSecondary
                    }
                    Image {
                        anchors.fill: parent
                        source: panel.view.coverUrl
                        fillMode: Image.PreserveAspectCrop
                        asynchronous: true
                    }
                }
                AppText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 64 - 40
                    elide: Text.ElideRight
                    text: panel.view.coverName.length > 0 ? panel.view.coverName : L10n.tr.text("studio.tovideo.chooseImage")
                    color: Theme.roles.text
                }
                AppIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: panel.view.coverName.length > 0 ? "swap_horiz" : "add"
                    color: Theme.roles.textSecondary
                }
            }
        }
    }
    StudioOutputRow {
        studio: panel.studio
    }
    StudioProcessButton {
        objectName: "studio-run"
        text: L10n.tr.text("studio.tovideo.action")
        enabled: panel.view.runEnabled
        onClicked: panel.studio.process()
    }
}
