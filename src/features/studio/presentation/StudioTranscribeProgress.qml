import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n

// The running transcription: its stage, how far it is and a way to stop it.
Rectangle {
    id: card
    objectName: "studio-transcribe-progress"
    required property string stage
    required property string percent
    required property real progress
    required property string note
    signal stop()
    implicitHeight: body.implicitHeight + 24
    radius: 10
    color: Theme.withAlpha(Theme.roles.accent, 0.07)
    border.width: 1
    border.color: Theme.withAlpha(Theme.roles.accent, 0.25)

    Column {
        id: body
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 8
        Row {
            width: parent.width
            spacing: 8
            AppIcon {
                id: wave
                anchors.verticalCenter: parent.verticalCenter
                name: "graphic_eq"
                size: 20
                color: Theme.roles.accent
            }
            AppText {
                objectName: "studio-transcribe-stage"
                width: parent.width - wave.width - percentText.width - 2 * parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                elide: Text.ElideRight
                text: card.stage
                weight: Font.Bold
                font.pixelSize: 16
            }
            AppText {
                id: percentText
                anchors.verticalCenter: parent.verticalCenter
                text: card.percent
                color: Theme.roles.textMuted
            }
        }
        AppProgressBar {
            width: parent.width
            implicitHeight: 6
            barRadius: 4
            value: card.progress
            indeterminate: card.progress <= 0
            barColor: Theme.roles.accent
            trackColor: Theme.withAlpha(Theme.roles.accent, 0.12)
        }
        Item {
            width: parent.width
            height: Math.max(noteText.implicitHeight, stopButton.implicitHeight)
            AppText {
                id: noteText
                anchors.left: parent.left
                anchors.right: stopButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                text: card.note
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textMuted
            }
            AppButton {
                id: stopButton
                objectName: "studio-transcribe-stop"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                variant: "text"
                iconName: "close"
                text: L10n.tr.text("studio.transcribe.stop")
                onClicked: card.stop()
            }
        }
    }
}
