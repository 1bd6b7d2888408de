import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.CrashSignals
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Exactly what the held crash report sends, and the choice to send it.
AppDialog {
    id: dialog
    objectName: "crash-report-preview"
    required property SessionEndBannerModel model
    title: L10n.tr.text("messages.whatIsSent")
    minimumWidth: 360
    maximumWidth: 560

    Connections {
        target: dialog.model
        function onSent() { dialog.close() }
    }

    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        spacing: 12
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(fields.implicitHeight + 16, 260)
            radius: 6
            color: "transparent"
            border.width: 1
            border.color: Theme.roles.outline
            Flickable {
                anchors.fill: parent
                anchors.margins: 8
                clip: true
                contentHeight: fields.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                TextEdit {
                    id: fields
                    objectName: "crash-report-preview-fields"
                    width: parent.width
                    text: dialog.model.previewText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: Theme.roles.text
                }
            }
        }
        AppChip {
            objectName: "crash-report-preview-log"
            text: L10n.tr.text("messages.chipLog")
            checked: dialog.model.includeLog
            enabled: !dialog.model.sending
            onToggled: dialog.model.includeLog = checked
        }
        AppText {
            Layout.fillWidth: true
            visible: dialog.model.sendFailed
            text: L10n.tr.text("messages.sendFailed")
            color: Theme.roles.danger
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        AppButton {
            variant: "text"
            enabled: !dialog.model.sending
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "crash-report-preview-send"
            enabled: !dialog.model.sending
            text: L10n.tr.text("common.send")
            onClicked: dialog.model.send()
        }
    }
}
