import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Clear or delete downloads: the rows only, or their files too. Enter right
// after opening keeps the files.
CommandBarDialog {
    id: dialog
    required property ChoiceDialogModel model
    required property string keepLabel
    // Empty: only keeping the files is offered.
    required property string deleteLabel

    objectName: "clear-downloads-dialog"
    title: dialog.model.title
    maximumWidth: 560
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onOpened: recordsOnly.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    contentItem: Text {
        text: dialog.model.message
        wrapMode: Text.Wrap
        color: Theme.roles.textSecondary
        font.family: Theme.fontFamily
        font.pixelSize: 14
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 24
        topPadding: 8
        AppButton {
            id: recordsOnly
            objectName: "clear-downloads-records-only"
            text: dialog.keepLabel
            onClicked: dialog.model.answerWith("recordsOnly")
            Keys.onReturnPressed: dialog.model.answerWith("recordsOnly")
            Keys.onEnterPressed: dialog.model.answerWith("recordsOnly")
        }
        AppButton {
            objectName: "clear-downloads-delete-files"
            visible: dialog.deleteLabel.length > 0
            fillColor: Theme.scheme.error
            labelColor: Theme.scheme.onError
            text: dialog.deleteLabel
            onClicked: dialog.model.answerWith("deleteFiles")
        }
        AppButton {
            objectName: "clear-downloads-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.answerWith("cancel")
        }
    }
}
