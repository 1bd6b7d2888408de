import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme

// The yes/no question before a destructive step. Cancel holds the focus
// when it opens, so Enter or Space at once cancels. `answered` gives true
// only for the confirm button; any other way of closing gives false.
AppDialog {
    id: dialog
    property string message
    property string confirmLabel
    property string cancelLabel: L10n.tr.text("common.cancel")
    property bool confirmed: false
    signal answered(bool confirmed)

    maximumWidth: 520
    closePolicy: AppDialog.CloseOnEscape | AppDialog.CloseOnPressOutside

    onAboutToShow: confirmed = false
    onOpened: cancelButton.forceActiveFocus()
    onClosed: answered(confirmed)

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Flickable {
        implicitWidth: 420
        implicitHeight: Math.min(messageText.implicitHeight, 400)
        contentHeight: messageText.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        AppText {
            id: messageText
            width: parent.width
            text: dialog.message
            color: Theme.roles.textSecondary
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
                id: cancelButton
                objectName: "confirm-dialog-cancel"
                variant: "text"
                text: dialog.cancelLabel
                onClicked: dialog.close()
            }
            AppButton {
                objectName: "confirm-dialog-confirm"
                text: dialog.confirmLabel
                fillColor: Theme.scheme.error
                labelColor: Theme.scheme.onError
                onClicked: {
                    dialog.confirmed = true;
                    dialog.close();
                }
            }
        }
    }
}
