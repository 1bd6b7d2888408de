import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.Vault

// Asks for the PIN or passphrase of a locked vault; closes once it is unlocked.
AppDialog {
    id: dialog
    objectName: "vault-unlock-dialog"
    required property VaultUnlockController controller
    readonly property VaultUnlockController c: controller

    minimumWidth: 360
    maximumWidth: 360
    closePolicy: c.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: L10n.tr.text("navigation.vault")

    onOpened: secretField.forceActiveFocus()
    onClosed: c.dismiss()

    function submit() {
        const secret = secretField.text;
        secretField.clear();
        dialog.c.unlock(secret);
    }

    Connections {
        target: dialog.c
        function onUnlocked() { dialog.close(); }
    }

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        spacing: 12
        AppText {
            Layout.fillWidth: true
            text: L10n.tr.text("vault.lockedMessage")
            color: Theme.roles.textSecondary
            wrapMode: Text.Wrap
        }
        VaultSecretField {
            id: secretField
            objectName: "vault-unlock-secret"
            Layout.fillWidth: true
            label: L10n.tr.text("vault.secretHint")
            enabled: !dialog.c.busy
            onAccepted: dialog.submit()
        }
        VaultErrorLine {
            objectName: "vault-unlock-error"
            Layout.fillWidth: true
            error: dialog.c.error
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
                objectName: "vault-unlock-cancel"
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
                objectName: "vault-unlock-confirm"
                visible: !dialog.c.busy
                text: L10n.tr.text("vault.unlock")
                onClicked: dialog.submit()
            }
        }
    }
    // qmllint enable deferred-property-id
}
