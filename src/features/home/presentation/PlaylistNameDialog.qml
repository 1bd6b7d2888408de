import QtQuick
import QtQuick.Templates as T
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// A user playlist's name: the confirm button and Enter work only while the
// name holds more than blanks.
// qmllint disable deferred-property-id
AppDialog {
    id: dialog
    required property PlaylistNameDialogModel model

    objectName: "playlist-name-dialog"
    title: dialog.model.title
    maximumWidth: 480
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onOpened: name.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    contentItem: AppTextField {
        id: name
        objectName: "playlist-name-field"
        implicitWidth: 400
        label: L10n.tr.text("playlist.addDialog.nameHint")
        text: dialog.model.initialText
        Keys.onReturnPressed: dialog.model.accept(name.text)
        Keys.onEnterPressed: dialog.model.accept(name.text)
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 24
        topPadding: 8
        AppButton {
            objectName: "playlist-name-confirm"
            enabled: name.text.trim().length > 0
            text: dialog.model.confirmLabel
            onClicked: dialog.model.accept(name.text)
        }
        AppButton {
            objectName: "playlist-name-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.dismiss()
        }
    }
}
