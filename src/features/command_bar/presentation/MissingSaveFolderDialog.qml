import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// Asked once before a missing download folder is recreated.
CommandBarDialog {
    id: dialog
    required property ChoiceDialogModel model

    objectName: "missing-save-folder-dialog"
    title: dialog.model.title
    minimumWidth: Math.min(528, (parent ? parent.width : 528) - 48)
    maximumWidth: 528
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    contentItem: Flickable {
        implicitWidth: 480
        implicitHeight: Math.min(content.height, 320)
        contentHeight: content.height
        clip: true
        Column {
            id: content
            width: parent.width
            spacing: 16
            TextEdit {
                width: parent.width
                readOnly: true
                selectByMouse: true
                wrapMode: TextEdit.WrapAnywhere
                text: dialog.model.detail
                color: Theme.roles.text
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                text: dialog.model.message
                wrapMode: Text.Wrap
                color: Theme.roles.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
        }
    }

    footer: Row {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 24
        topPadding: 8
        AppButton {
            objectName: "missing-save-folder-recreate"
            text: L10n.tr.text("saveFolderRecovery.recreate")
            onClicked: dialog.model.answerWith("recreate")
        }
        AppButton {
            objectName: "missing-save-folder-default"
            variant: "text"
            text: L10n.tr.text("saveFolderRecovery.chooseAnother")
            onClicked: dialog.model.answerWith("useDefault")
        }
        AppButton {
            objectName: "missing-save-folder-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.answerWith("cancel")
        }
    }
}
