import QtQuick
import Korvel.Home
import Korvel.L10n
import Korvel.Ui

// The question before the rest of an execution is cancelled; finished files stay.
AppConfirmDialog {
    id: dialog
    required property PlaylistExecutionCancelDialogModel model

    objectName: "playlist-execution-cancel-dialog"
    title: L10n.tr.text("playlistExecution.cancelQuestion")
    message: dialog.model.message
    confirmLabel: dialog.model.confirmLabel
    cancelLabel: L10n.tr.text("playlistExecution.keepDownloading")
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
