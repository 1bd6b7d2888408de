import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Support
import Korvel.L10n

// Writing to support: the subject, the user's message and the diagnostics
// report, handed to the mail client by Send.
Dialog {
    id: dialog
    objectName: "contact-support-dialog"
    required property ContactSupportModel model

    title: qsTr("Contact support")
    modal: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 560, 560)
    height: Math.min(parent ? parent.height - 48 : implicitHeight, implicitHeight)
    padding: 20

    onClosed: dialog.model.cancel()

    Overlay.modal: Rectangle {
        color: "#80111827"
    }

    Connections {
        target: dialog.model
        function onClosed() { dialog.close() }
    }

    header: Label {
        text: dialog.title
        padding: 20
        bottomPadding: 0
        font.bold: true
        font.pixelSize: 18
        elide: Text.ElideRight
    }

    // The ids inside only make the content load with the dialog, which it does anyway.
    // qmllint disable deferred-property-id
    contentItem: ScrollView {
        // qmllint enable deferred-property-id
        id: scroller
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 6

            Label {
                Layout.fillWidth: true
                text: qsTr("To: %1").arg(dialog.model.recipient)
                color: "#4b5563"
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
                    radius: 3
                    color: "#ffffff"
                    border.color: parent.activeFocus ? "#2563eb" : "#9ca3af"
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
                radius: 3
                color: "#f3f4f6"
                border.color: "#d1d5db"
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
                    color: "#111827"
                    Accessible.name: qsTr("Report")
                }
            }

            Label {
                objectName: "contact-support-error"
                Layout.fillWidth: true
                visible: text.length > 0
                text: dialog.model.sendError
                color: "#b91c1c"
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
