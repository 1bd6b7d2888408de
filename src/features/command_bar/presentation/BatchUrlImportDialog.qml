import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// Many links at once: a line-numbered, resizable editor, the live counts of
// valid, invalid and duplicate links, and the parallel download slider.
CommandBarDialog {
    id: dialog
    required property BatchImportDialogModel model

    objectName: "batch-url-import-dialog"
    title: L10n.tr.text("homeBatchDownload.title")
    minimumWidth: 560
    maximumWidth: 640
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onOpened: editor.field.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    Shortcut {
        sequences: ["Ctrl+Return", "Ctrl+Enter"]
        context: Qt.WindowShortcut
        enabled: dialog.opened
        onActivated: dialog.model.confirm()
    }

    contentItem: Column {
        spacing: 0
        BatchUrlEditor {
            id: editor
            width: parent.width
            initialText: dialog.model.initialText
            onEdited: text => dialog.model.setText(text)
            onResizeRequested: delta => editor.editorHeight = dialog.model.resizedHeight(editor.editorHeight, delta)
        }
        Item {
            width: 1
            height: dialog.model.hasResult ? 8 : 0
        }
        Item {
            objectName: "batch-url-import-status-slot"
            visible: dialog.model.hasResult
            width: parent.width
            height: visible ? 40 : 0
            Row {
                id: status
                objectName: "batch-url-import-status"
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                readonly property color tone: dialog.model.statusTone === "error" ? Theme.scheme.error
                                              : dialog.model.statusTone === "warning" ? Theme.tone.warning
                                              : Theme.tone.success
                Accessible.role: Accessible.StaticText
                Accessible.name: dialog.model.statusLine + (dialog.model.duplicatesLine.length > 0 ? ". " + dialog.model.duplicatesLine : "")
                CommandBarIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: dialog.model.statusTone === "error" ? "error" : dialog.model.statusTone === "warning" ? "warning" : "link"
                    size: 18
                    color: status.tone
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        text: dialog.model.statusLine
                        color: status.tone
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    Text {
                        visible: dialog.model.duplicatesLine.length > 0
                        text: dialog.model.duplicatesLine
                        color: Theme.roles.textMuted
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                    }
                }
            }
        }
        Item {
            width: 1
            height: 16
        }
        ConcurrencySelector {
            width: parent.width
            model: dialog.model
        }
    }

    footer: Row {
        spacing: 12
        layoutDirection: Qt.RightToLeft
        padding: 24
        topPadding: 8
        AppButton {
            objectName: "batch-url-import-confirm"
            width: 168
            height: 48
            text: dialog.model.confirmLabel
            enabled: dialog.model.canConfirm
            onClicked: dialog.model.confirm()
        }
        AppButton {
            objectName: "batch-url-import-cancel"
            width: 168
            height: 48
            variant: "outlined"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
    }
}
