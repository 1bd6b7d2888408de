import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Assistant
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Turns a session into a support ticket under the subject given.
AppDialog {
    id: dialog
    objectName: "assistant-escalation-dialog"
    required property AssistantScreenModel model
    property string sessionId
    readonly property bool sending: model.escalating
    title: L10n.tr.text("assistant.escalateTitle")
    maximumWidth: 528
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onOpened: {
        subject.text = ""
        subject.forceActiveFocus()
        dialog.model.escalationOpen = true
    }
    onClosed: dialog.model.escalationOpen = false

    function escalate() {
        if (!dialog.sending)
            dialog.model.escalate(dialog.sessionId, subject.text)
    }

    Connections {
        target: dialog.model
        function onEscalationFinished(succeeded: bool) {
            if (succeeded && dialog.opened)
                dialog.close()
        }
    }

    // qmllint disable deferred-property-id
    contentItem: Flickable {
        implicitWidth: Math.min(480, body.implicitWidth)
        implicitHeight: body.implicitHeight
        contentHeight: body.implicitHeight
        clip: true
        ColumnLayout {
            id: body
            width: parent.width
            spacing: 16
            AppText {
                Layout.fillWidth: true
                Layout.preferredWidth: 480
                text: L10n.tr.text("assistant.escalateDescription")
                wrapMode: Text.Wrap
            }
            AppTextField {
                id: subject
                objectName: "assistant-escalation-subject"
                Layout.fillWidth: true
                label: L10n.tr.text("assistant.escalateSubject")
                placeholderText: L10n.tr.text("assistant.escalateSubjectHint")
                onAccepted: dialog.escalate()
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "assistant-escalation-cancel"
            Layout.bottomMargin: 20
            variant: "text"
            text: L10n.tr.text("common.cancel")
            enabled: !dialog.sending
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "assistant-escalation-confirm"
            Layout.bottomMargin: 20
            Layout.rightMargin: 20
            fillColor: "#B45309"
            labelColor: "white"
            text: dialog.sending ? "" : L10n.tr.text("assistant.escalateConfirm")
            enabled: !dialog.sending
            onClicked: dialog.escalate()
            AppBusyIndicator {
                anchors.centerIn: parent
                width: 20
                height: 20
                visible: dialog.sending
            }
        }
    }
}
