import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.LanTransfer

// Offers finished downloads to another device on the local network: a
// spinner while the session starts, the running session, or why it failed.
AppDialog {
    id: dialog
    objectName: "lan-transfer-dialog"
    required property LanTransferController controller
    readonly property LanTransferController c: controller

    minimumWidth: 420
    maximumWidth: 420
    // A click outside leaves it open; Escape and Close close it.
    closePolicy: Popup.CloseOnEscape
    title: L10n.tr.text("deviceTransfer.title")

    onClosed: c.dispose()

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        spacing: 12
        AppBusyIndicator {
            objectName: "lan-transfer-preparing"
            visible: dialog.c.view === "preparing"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 32
            implicitHeight: 32
        }
        AppIcon {
            objectName: "lan-transfer-icon"
            visible: dialog.c.view !== "preparing"
            Layout.alignment: Qt.AlignHCenter
            name: dialog.c.view === "failed" ? "error_outline"
                                              : (dialog.c.finished ? "check_circle_outline" : "send_to_mobile")
            size: 32
            color: dialog.c.view === "failed" ? Theme.scheme.error : Theme.roles.accent
        }
        AppText {
            objectName: "lan-transfer-text"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: dialog.c.view === "failed" ? dialog.c.message
                  : dialog.c.view === "running" ? L10n.tr.text(dialog.c.finished ? "deviceTransfer.finished"
                                                                                  : "deviceTransfer.running")
                  : L10n.tr.text("deviceTransfer.preparing")
        }
    }

    footer: Item {
        implicitWidth: closeButton.implicitWidth + 48
        implicitHeight: closeButton.implicitHeight + 24
        AppButton {
            id: closeButton
            objectName: "lan-transfer-close"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.rightMargin: 24
            variant: "text"
            text: L10n.tr.text("common.close")
            onClicked: dialog.close()
        }
    }
    // qmllint enable deferred-property-id
}
