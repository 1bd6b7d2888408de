import QtQuick
import Korvel.Home
import Korvel.L10n
import Korvel.Ui

// The question before a user playlist goes; its files stay.
AppConfirmDialog {
    id: dialog
    required property PlaylistDeleteDialogModel model

    objectName: "playlist-delete-dialog"
    title: L10n.tr.text("playlist.manage.deleteTitle")
    message: L10n.tr.named("playlist.manage.deleteMessage", {name: dialog.model.playlistTitle})
    confirmLabel: L10n.tr.text("common.delete")
    onAnswered: function (confirmed) {
        if (confirmed)
            dialog.model.confirm()
        else
            dialog.model.dismiss()
    }

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }
}
