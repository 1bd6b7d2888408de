import QtQuick
import Korvel.Theme
import Korvel.Ui.Core

// The update dialog for an offered update: modal, closed by Later, by a
// click outside or by Escape unless the update is mandatory. Bind the offer
// and the self-update state onto `model` and answer its requests.
AppDialog {
    id: dialog
    property UpdateDialogModel model: UpdateDialogModel {}
    property alias translator: body.translator
    property alias fixBlock: body.fixBlock

    maximumWidth: 540
    closePolicy: model.mandatory ? AppDialog.NoAutoClose : AppDialog.CloseOnEscape | AppDialog.CloseOnPressOutside

    onOpened: {
        if (model.mandatory)
            model.startAutomatically();
    }

    Connections {
        target: dialog.model
        function onCloseRequested() { dialog.close(); }
    }

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Flickable {
        implicitWidth: body.implicitWidth
        implicitHeight: body.implicitHeight
        contentHeight: body.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        UpdateDialogContent {
            id: body
            width: parent.width
            model: dialog.model
            focus: true
        }
    }
}
