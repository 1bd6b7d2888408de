import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Support
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// A mail to support: what happened in the user's words, with the report.
// The message goes on the clipboard before the mail program opens.
AppDialog {
    id: dialog
    objectName: "contact-support-dialog"
    required property ContactSupportModel model

    title: L10n.tr.text("support.emailTitle")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    minimumWidth: 560
    maximumWidth: 560

    onClosed: dialog.model.cancel()

    Connections {
        target: dialog.model
        function onClosed() { dialog.close() }
    }

    // The ids inside only make the content load with the dialog, which it does anyway.
    // qmllint disable deferred-property-id
    contentItem: ScrollView {
        // qmllint enable deferred-property-id
        id: scroller
        // The widest the dialog allows, so its width never waits on this content's.
        implicitWidth: dialog.maximumWidth - dialog.leftPadding - dialog.rightPadding
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 14

            AppText {
                Layout.fillWidth: true
                text: L10n.tr.positional("support.emailIntro", [dialog.model.supportEmail])
                textFormat: Text.PlainText
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textMuted
                lineHeight: 1.4
                wrapMode: Text.Wrap
            }
            AppTextField {
                objectName: "contact-support-subject"
                Layout.fillWidth: true
                // Room for the floating label inside the clipped scroll area.
                Layout.topMargin: 10
                label: L10n.tr.text("support.subject")
                text: dialog.model.subject
                onTextEdited: dialog.model.subject = text
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                AppText {
                    text: L10n.tr.text("support.whatHappened")
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textSecondary
                }
                TextArea {
                    id: description
                    objectName: "contact-support-description"
                    readonly property bool inError: dialog.model.descriptionError.length > 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(8, Math.max(4, lineCount)) * font.pixelSize * 1.5 + 20
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    focus: true
                    textFormat: TextEdit.PlainText
                    color: Theme.roles.text
                    placeholderText: L10n.tr.text("support.whatHappenedHint")
                    placeholderTextColor: Theme.roles.textMuted
                    text: dialog.model.description
                    onTextChanged: if (text !== dialog.model.description) dialog.model.description = text
                    Accessible.name: L10n.tr.text("support.whatHappened")
                    background: Rectangle {
                        radius: Theme.radius.input
                        color: Theme.roles.surface2
                        border.width: description.inError || description.activeFocus ? 1.5 : 1
                        border.color: description.inError ? Theme.roles.danger
                                      : description.activeFocus ? Theme.roles.accent : Theme.roles.border
                    }
                }
                AppText {
                    objectName: "contact-support-description-error"
                    visible: description.inError
                    text: dialog.model.descriptionError
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.danger
                }
            }
            AppText {
                objectName: "contact-support-send-error"
                Layout.fillWidth: true
                visible: dialog.model.sendFailed
                text: L10n.tr.positional("support.sendFailed", [dialog.model.supportEmail])
                textFormat: Text.PlainText
                color: Theme.roles.danger
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "contact-support-preview"
                variant: "text"
                iconName: "expand_more"
                text: L10n.tr.text("support.whatWillBeSent")
                onClicked: dialog.model.previewOpen = !dialog.model.previewOpen
            }
            Rectangle {
                Layout.fillWidth: true
                visible: dialog.model.previewOpen
                implicitHeight: report.implicitHeight + 24
                radius: Theme.brandId === "korvel" ? 3 : Theme.brandId === "murello" ? 8 : 10
                color: Theme.roles.surface3
                border.width: 1
                border.color: Theme.roles.border
                TextEdit {
                    id: report
                    objectName: "contact-support-report"
                    x: 12
                    y: 12
                    width: parent.width - 24
                    text: dialog.model.preview
                    textFormat: TextEdit.PlainText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: Theme.roles.text
                    Accessible.name: L10n.tr.text("support.whatWillBeSent")
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "contact-support-cancel"
            Layout.bottomMargin: 20
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.cancel()
        }
        AppButton {
            objectName: "contact-support-copy"
            Layout.bottomMargin: 20
            variant: "text"
            iconName: "content_copy"
            text: L10n.tr.text("support.copyMessage")
            onClicked: dialog.model.copyMessage()
        }
        AppButton {
            objectName: "contact-support-open-mail"
            Layout.bottomMargin: 20
            Layout.rightMargin: 20
            text: dialog.model.sending ? "" : L10n.tr.text("support.openMailApp")
            enabled: !dialog.model.sending
            onClicked: dialog.model.send()
            AppBusyIndicator {
                anchors.centerIn: parent
                width: 16
                height: 16
                visible: dialog.model.sending
            }
        }
    }
}
