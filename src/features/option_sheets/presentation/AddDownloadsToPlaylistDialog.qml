pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// Downloads to put into one user playlist: a search, the downloads not in
// it yet with a box each, and the add button counting the picks.
// qmllint disable deferred-property-id
AppDialog {
    id: dialog
    required property AddDownloadsToPlaylistDialogModel model

    objectName: "add-downloads-to-playlist-dialog"
    title: L10n.tr.named("playlist.manage.addItemsTitle", {name: dialog.model.playlistTitle})
    maximumWidth: 560
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onOpened: search.forceActiveFocus()
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        implicitWidth: 480

        AppTextField {
            id: search
            objectName: "add-downloads-search"
            Layout.fillWidth: true
            visible: dialog.model.hasCandidates
            label: L10n.tr.text("playlist.manage.addItemsSearchHint")
            onTextEdited: dialog.model.setSearch(text)
        }

        AppText {
            objectName: "add-downloads-empty"
            Layout.fillWidth: true
            visible: rows.count === 0
            text: dialog.model.hasCandidates ? L10n.tr.text("playlist.manage.addItemsNoMatch")
                                             : L10n.tr.text("playlist.manage.addItemsEmpty")
            color: Theme.roles.textMuted
            wrapMode: Text.Wrap
        }

        ListView {
            id: rows
            objectName: "add-downloads-list"
            Layout.fillWidth: true
            // Sized by its rows, so that it builds them before it has a height.
            Layout.preferredHeight: Math.min(count * 44, 320)
            visible: count > 0
            clip: true
            model: dialog.model.rows
            T.ScrollBar.vertical: AppScrollBar {}
            delegate: AppCheckBox {
                required property playlistDownloadPick modelData
                required property int index
                objectName: "add-downloads-row-" + index
                width: ListView.view.width
                height: 44
                text: modelData.title
                checked: modelData.picked
                enabled: !dialog.model.busy
                onClicked: dialog.model.toggle(modelData.id)
            }
        }

        AppText {
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.model.errorText
            color: Theme.roles.danger
            wrapMode: Text.Wrap
        }
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        spacing: 8
        padding: 24
        topPadding: 8
        AppButton {
            objectName: "add-downloads-confirm"
            enabled: !dialog.model.busy && dialog.model.pickedCount > 0
            text: L10n.tr.named("playlist.manage.addItemsConfirm", {count: dialog.model.pickedCount})
            onClicked: dialog.model.confirm()
        }
        AppButton {
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.dismiss()
        }
    }
}
