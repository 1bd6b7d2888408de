import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Support
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// A new ticket for the support team: subject, category, message and the recent log.
AppDialog {
    id: dialog
    objectName: "create-ticket-dialog"
    required property CreateTicketModel model

    closePolicy: dialog.model.submitting ? Popup.NoAutoClose : Popup.CloseOnEscape
    minimumWidth: 520
    maximumWidth: 560

    onClosed: dialog.model.cancel()

    Connections {
        target: dialog.model
        function onClosed() { dialog.close() }
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        enabled: dialog.opened && !dialog.model.submitting
        onActivated: dialog.model.submit()
    }

    header: RowLayout {
        spacing: 12
        Rectangle {
            Layout.leftMargin: 20
            Layout.topMargin: 20
            width: 40
            height: 40
            radius: Theme.radius.button
            color: Qt.alpha(Theme.roles.brandStrong, 0.15)
            border.width: 1
            border.color: Qt.alpha(Theme.roles.accent, 0.24)
            AppIcon {
                anchors.centerIn: parent
                name: "email"
                size: 22
                color: Theme.roles.accent
            }
        }
        ColumnLayout {
            Layout.topMargin: 20
            Layout.rightMargin: 20
            Layout.fillWidth: true
            spacing: 2
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("support.newTicket")
                weight: Font.Bold
            }
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("createTicket.subtitleDirectLine")
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textSecondary
                wrapMode: Text.Wrap
            }
        }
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
            spacing: 16

            AppTextField {
                objectName: "create-ticket-subject"
                Layout.fillWidth: true
                // Room for the floating label inside the clipped scroll area.
                Layout.topMargin: 10
                label: L10n.tr.text("support.subject")
                text: dialog.model.subject
                errorText: dialog.model.subjectError
                enabled: !dialog.model.submitting
                onTextEdited: dialog.model.subject = text
                focus: true
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                AppText {
                    text: L10n.tr.text("support.category")
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textSecondary
                }
                ComboBox {
                    objectName: "create-ticket-category"
                    Layout.fillWidth: true
                    model: dialog.model.categoryLabels
                    currentIndex: dialog.model.categoryIndex
                    enabled: !dialog.model.submitting
                    onActivated: index => dialog.model.categoryIndex = index
                    Accessible.name: L10n.tr.text("support.category")
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                AppText {
                    text: L10n.tr.text("support.message")
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textSecondary
                }
                TextArea {
                    id: messageField
                    objectName: "create-ticket-message"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(5, Math.max(3, lineCount)) * font.pixelSize * 1.5 + 20
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    enabled: !dialog.model.submitting
                    text: dialog.model.message
                    onTextChanged: if (text !== dialog.model.message) dialog.model.message = text
                    Accessible.name: L10n.tr.text("support.message")
                    background: Rectangle {
                        radius: Theme.radius.input
                        color: Theme.roles.surface2
                        border.width: dialog.model.messageError.length > 0 || messageField.activeFocus ? 1.5 : 1
                        border.color: dialog.model.messageError.length > 0 ? "#DC2626"
                                      : messageField.activeFocus ? Theme.roles.accent : Theme.roles.border
                    }
                }
                AppText {
                    objectName: "create-ticket-message-error"
                    visible: dialog.model.messageError.length > 0
                    text: dialog.model.messageError
                    textStyle: Theme.type.bodySmall
                    color: "#DC2626"
                }
            }
            AppCheckBox {
                objectName: "create-ticket-attach-logs"
                text: L10n.tr.text("bugReport.attachDiagnosticLogs")
                checked: dialog.model.attachLogs
                enabled: !dialog.model.submitting
                onToggled: dialog.model.attachLogs = checked
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "create-ticket-cancel"
            Layout.bottomMargin: 20
            variant: "text"
            text: L10n.tr.text("common.cancel")
            enabled: !dialog.model.submitting
            onClicked: dialog.model.cancel()
        }
        AppButton {
            objectName: "create-ticket-submit"
            Layout.bottomMargin: 20
            Layout.rightMargin: 20
            text: dialog.model.submitting ? "" : L10n.tr.text("support.submit")
            enabled: !dialog.model.submitting
            onClicked: dialog.model.submit()
            AppBusyIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                visible: dialog.model.submitting
            }
        }
    }
}
