import QtQuick
import QtQuick.Templates as T
import Korvel.CommandBar
import Korvel.L10n
import Korvel.Ui
// qmllint disable deferred-property-id

// A name for a library folder or a player playlist.
CommandBarDialog {
    id: dialog
    required property RenamePatternDialogModel model
    property string initialText
    property string acceptText: L10n.tr.text("common.save")

    objectName: "mixed-batch-name-dialog"
    maximumWidth: 520
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onOpened: field.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    contentItem: AppTextField {
        id: field
        objectName: "mixed-batch-name-field"
        text: dialog.initialText
        maximumLength: 120
        Keys.onReturnPressed: dialog.model.accept(field.text)
        Keys.onEnterPressed: dialog.model.accept(field.text)
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 24
        topPadding: 8
        AppButton {
            objectName: "mixed-batch-name-save"
            text: dialog.acceptText
            onClicked: dialog.model.accept(field.text)
        }
        AppButton {
            objectName: "mixed-batch-name-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.dismiss()
        }
    }
}
