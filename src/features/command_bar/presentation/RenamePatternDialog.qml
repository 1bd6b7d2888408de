import QtQuick
import QtQuick.Templates as T
import Korvel.CommandBar
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The batch bar's rename: a file name pattern; OK only while it holds text.
// qmllint disable deferred-property-id
CommandBarDialog {
    id: dialog
    required property RenamePatternDialogModel model

    objectName: "rename-pattern-dialog"
    title: L10n.tr.text("batchOps.renameDialogTitle")
    maximumWidth: 520
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onOpened: pattern.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    contentItem: Column {
        spacing: 8
        AppTextField {
            id: pattern
            objectName: "rename-pattern-field"
            width: parent.width
            label: L10n.tr.text("batchOps.renamePatternHint")
            Keys.onReturnPressed: dialog.model.accept(pattern.text)
            Keys.onEnterPressed: dialog.model.accept(pattern.text)
        }
        Text {
            width: parent.width
            text: L10n.tr.text("batchOps.renamePatternHelp")
            wrapMode: Text.Wrap
            color: Theme.roles.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 24
        topPadding: 8
        AppButton {
            objectName: "rename-pattern-ok"
            enabled: pattern.text.trim().length > 0
            text: L10n.tr.text("common.ok")
            onClicked: dialog.model.accept(pattern.text)
        }
        AppButton {
            objectName: "rename-pattern-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.dismiss()
        }
    }
}
