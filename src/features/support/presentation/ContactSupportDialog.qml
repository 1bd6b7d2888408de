import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Support
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Writing to support: the subject, the user's message and the diagnostics
// report, handed to the mail client by Send.
AppDialog {
    id: dialog
    objectName: "contact-support-dialog"
    required property ContactSupportModel model

    title: qsTr("Contact support")
    closePolicy: Popup.CloseOnEscape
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
            spacing: 6

            Label {
                Layout.fillWidth: true
                text: qsTr("To: %1").arg(dialog.model.recipient)
                color: Theme.roles.textSecondary
                elide: Text.ElideRight
            }

            Label {
                Layout.topMargin: 8
                text: L10n.tr.text("support.subject")
                font.bold: true
            }
            TextField {
                objectName: "contact-support-subject"
                Layout.fillWidth: true
                text: dialog.model.subject
                selectByMouse: true
                onTextEdited: dialog.model.subject = text
                Accessible.name: L10n.tr.text("support.subject")
            }

            Label {
                Layout.topMargin: 8
                text: L10n.tr.text("support.message")
                font.bold: true
            }
            TextArea {
                objectName: "contact-support-message"
                Layout.fillWidth: true
                Layout.preferredHeight: 96
                wrapMode: TextEdit.Wrap
                selectByMouse: true
                focus: true
                placeholderText: qsTr("What were you doing when it went wrong?")
                text: dialog.model.message
                onTextChanged: if (text !== dialog.model.message) dialog.model.message = text
                Accessible.name: L10n.tr.text("support.message")
                background: Rectangle {
                    radius: Theme.radius.input
                    color: Theme.roles.surface2
                    border.color: parent.activeFocus ? Theme.roles.focus : Theme.roles.border
                }
            }

            RowLayout {
                Layout.topMargin: 8
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Report sent with your message")
                    font.bold: true
                }
                Button {
                    objectName: "contact-support-copy"
                    text: qsTr("Copy report")
                    flat: true
                    onClicked: dialog.model.copyReport()
                }
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: report.implicitHeight + 16
                radius: Theme.radius.input
                color: Theme.roles.surface2
                border.color: Theme.roles.border
                TextEdit {
                    id: report
                    objectName: "contact-support-report"
                    x: 8
                    y: 8
                    width: parent.width - 16
                    text: dialog.model.reportText
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                    font.family: "monospace"
                    font.pixelSize: 12
                    color: Theme.roles.text
                    Accessible.name: qsTr("Report")
                }
            }

            Label {
                objectName: "contact-support-error"
                Layout.fillWidth: true
                visible: text.length > 0
                text: dialog.model.sendError
                color: Theme.roles.danger
                wrapMode: Text.Wrap
            }
        }
    }

    // The linter of Qt 6.4 does not see the button roles on the attached type.
    footer: DialogButtonBox {
        padding: 20
        topPadding: 0
        Button {
            objectName: "contact-support-cancel"
            text: L10n.tr.text("common.cancel")
            // qmllint disable
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            // qmllint enable
            onClicked: dialog.model.cancel()
        }
        Button {
            objectName: "contact-support-send"
            text: L10n.tr.text("common.send")
            highlighted: true
            // qmllint disable
            DialogButtonBox.buttonRole: DialogButtonBox.ApplyRole
            // qmllint enable
            onClicked: dialog.model.send()
        }
    }
}
