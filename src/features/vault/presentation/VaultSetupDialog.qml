import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.Vault

// Sets the vault up with a PIN or a passphrase, then shows the recovery code
// and closes only once its file is saved and the user says it is kept.
AppDialog {
    id: dialog
    objectName: "vault-setup-dialog"
    required property VaultSetupController controller
    readonly property VaultSetupController c: controller

    minimumWidth: 420
    maximumWidth: 420
    closePolicy: Popup.NoAutoClose
    title: L10n.tr.text(c.hasResult ? "vault.recoveryTitle" : "vault.setupTitle")

    onOpened: secretField.forceActiveFocus()
    onClosed: c.dismiss()

    Connections {
        target: dialog.c
        function onChanged() {
            if (dialog.c.hasResult) {
                secretField.clear();
                confirmField.clear();
            }
        }
    }

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        spacing: 12

        // The secret step.
        ColumnLayout {
            Layout.fillWidth: true
            visible: !dialog.c.hasResult
            spacing: 12

            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("vault.setupIntro")
                color: Theme.roles.textSecondary
                wrapMode: Text.Wrap
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 0
                AppButton {
                    objectName: "vault-mode-pin"
                    Layout.fillWidth: true
                    variant: dialog.c.pinMode ? "filled" : "outlined"
                    enabled: dialog.c.pinAvailable && !dialog.c.busy
                    text: L10n.tr.text("vault.modePin")
                    onClicked: dialog.c.choosePin(true)
                }
                AppButton {
                    objectName: "vault-mode-passphrase"
                    Layout.fillWidth: true
                    variant: dialog.c.pinMode ? "outlined" : "filled"
                    enabled: !dialog.c.busy
                    text: L10n.tr.text("vault.modePassphrase")
                    onClicked: dialog.c.choosePin(false)
                }
            }
            AppText {
                objectName: "vault-pin-unavailable"
                Layout.fillWidth: true
                visible: dialog.c.pinCheckDone && !dialog.c.pinAvailable
                text: L10n.tr.text("vault.pinUnavailable")
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textSecondary
                wrapMode: Text.Wrap
            }
            VaultSecretField {
                id: secretField
                objectName: "vault-secret"
                Layout.fillWidth: true
                digitsOnly: dialog.c.pinMode
                label: L10n.tr.text(dialog.c.pinMode ? "vault.pinHint" : "vault.passphraseHint")
                enabled: !dialog.c.busy
                onAccepted: confirmField.forceActiveFocus()
            }
            VaultSecretField {
                id: confirmField
                objectName: "vault-confirm"
                Layout.fillWidth: true
                digitsOnly: dialog.c.pinMode
                label: L10n.tr.text("vault.confirmHint")
                enabled: !dialog.c.busy
                onAccepted: dialog.c.create(secretField.text, confirmField.text)
            }
            VaultErrorLine {
                objectName: "vault-setup-error"
                Layout.fillWidth: true
                error: dialog.c.error
            }
        }

        // The recovery step.
        ColumnLayout {
            Layout.fillWidth: true
            visible: dialog.c.hasResult
            spacing: 12

            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("vault.recoveryIntro")
                color: Theme.roles.textSecondary
                wrapMode: Text.Wrap
            }
            AppText {
                text: L10n.tr.text("vault.recoveryCodeLabel")
                textStyle: Theme.type.labelLarge
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: codeText.implicitHeight + 24
                radius: Theme.radius.card
                color: Theme.dark ? Theme.tone.surface2 : Theme.tone.surface1
                border.width: 1
                border.color: Theme.tone.border
                TextEdit {
                    id: codeText
                    objectName: "vault-recovery-code"
                    anchors.centerIn: parent
                    text: dialog.c.recoveryCode
                    readOnly: true
                    selectByMouse: true
                    color: Theme.roles.text
                    // Fixed-width figures keep the groups of the code aligned.
                    font.family: "monospace"
                    font.pixelSize: 18
                    horizontalAlignment: TextEdit.AlignHCenter
                }
            }
            AppButton {
                objectName: "vault-save-recovery"
                variant: "outlined"
                iconName: dialog.c.recoveryFileSaved ? "check" : "download"
                text: L10n.tr.text("vault.saveRecoveryFile")
                onClicked: dialog.c.saveRecoveryFile()
            }
            AppCheckBox {
                objectName: "vault-recovery-done"
                Layout.fillWidth: true
                text: L10n.tr.text("vault.recoveryDone")
                checked: dialog.c.recoveryConfirmed
                onToggled: dialog.c.recoveryConfirmed = checked
            }
        }
    }

    footer: Item {
        implicitWidth: buttons.implicitWidth + 48
        implicitHeight: buttons.implicitHeight + 24
        RowLayout {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "vault-setup-cancel"
                visible: !dialog.c.hasResult
                variant: "text"
                enabled: !dialog.c.busy
                text: L10n.tr.text("common.cancel")
                onClicked: dialog.close()
            }
            AppBusyIndicator {
                visible: dialog.c.busy
                implicitWidth: 24
                implicitHeight: 24
            }
            AppButton {
                objectName: "vault-setup-create"
                visible: !dialog.c.hasResult && !dialog.c.busy
                enabled: dialog.c.canCreate
                text: L10n.tr.text("vault.setupButton")
                onClicked: dialog.c.create(secretField.text, confirmField.text)
            }
            AppButton {
                objectName: "vault-setup-ok"
                visible: dialog.c.hasResult
                enabled: dialog.c.canFinish
                text: L10n.tr.text("common.ok")
                onClicked: dialog.close()
            }
        }
    }
    // qmllint enable deferred-property-id
}
