import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// Shifts the subtitles in steps; follows the delay however it changes, the
// keys included. Every change stays when it closes.
AppDialog {
    id: dialog
    objectName: "subtitle_delay_dialog"
    required property VideoSubtitleController controller

    title: L10n.tr.text("player.subtitleDelay")
    closePolicy: AppDialog.CloseOnEscape | AppDialog.CloseOnPressOutside

    // qmllint disable unqualified
    contentItem: ColumnLayout {
        spacing: 16
        AppText {
            objectName: "subtitle_delay_value"
            Layout.alignment: Qt.AlignHCenter
            font.bold: true
            font.pixelSize: 22
            readonly property real delay: dialog.controller.delay
            text: delay === 0 ? L10n.tr.text("player.subtitleDelayReset") : dialog.controller.delayText
            color: delay > 0 ? Theme.roles.info : delay < 0 ? Theme.roles.warning : Theme.roles.text
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            Repeater {
                model: [-500, -100, 100, 500]
                AppButton {
                    required property int modelData
                    objectName: "subtitle_delay_step_" + modelData
                    variant: "outlined"
                    text: (modelData > 0 ? "+" : "") + modelData + "ms"
                    onClicked: dialog.controller.stepDelay(modelData)
                }
            }
        }
    }

    // qmllint enable unqualified
    footer: PlayerDialogActions {
        AppButton {
            objectName: "subtitle_delay_reset"
            variant: "text"
            text: L10n.tr.text("player.subtitleDelayReset")
            onClicked: dialog.controller.setDelay(0)
        }
        AppButton {
            objectName: "subtitle_delay_done"
            text: L10n.tr.text("player.done")
            onClicked: dialog.close()
        }
    }
}
