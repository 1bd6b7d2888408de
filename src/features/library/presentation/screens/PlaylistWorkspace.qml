import QtQuick
import Korvel.Library
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// qmllint disable deferred-property-id unqualified

// The playlists destination: the overview of every user playlist, or the
// members of the one opened, with the name and delete questions.
Item {
    id: workspace
    objectName: "playlist-workspace"
    required property PlaylistWorkspaceState state
    readonly property bool compact: (Window.window ? Window.window.width : width) < 1050

    Connections {
        target: workspace.state
        function onToast(text: string, kind: int) {
            if (kind === PlaylistWorkspaceState.Warning)
                AppSnackBar.warning(text)
            else
                AppSnackBar.error(text)
        }
    }

    function askName(playlistId: string) {
        nameDialog.playlistId = playlistId
        nameField.text = playlistId.length > 0 ? workspace.state.playlistTitle(playlistId) : ""
        nameDialog.open()
    }
    function askDelete(playlistId: string) {
        deleteDialog.playlistId = playlistId
        deleteDialog.message = L10n.tr.named("playlistLibrary.deleteBody", {name: workspace.state.playlistTitle(playlistId)})
        deleteDialog.open()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.roles.background
    }
    PlaylistOverview {
        anchors.fill: parent
        visible: !workspace.state.detailOpen
        state: workspace.state
        compact: workspace.compact
        onCreateRequested: workspace.askName("")
        onRenameRequested: playlistId => workspace.askName(playlistId)
        onDeleteRequested: playlistId => workspace.askDelete(playlistId)
    }
    Loader {
        anchors.fill: parent
        active: workspace.state.detailOpen
        sourceComponent: PlaylistDetail {
            state: workspace.state
            compact: workspace.compact
            onRenameRequested: playlistId => workspace.askName(playlistId)
            onDeleteRequested: playlistId => workspace.askDelete(playlistId)
        }
    }

    // A new playlist's name, or a playlist's new one; blank is never taken.
    AppDialog {
        id: nameDialog
        objectName: "playlist-name-dialog"
        property string playlistId
        readonly property string name: nameField.text.trim()
        title: playlistId.length > 0 ? L10n.tr.text("playlist.manage.renameTitle") : L10n.tr.text("playlistLibrary.newPlaylist")
        onOpened: nameField.forceActiveFocus()

        function submit() {
            if (name.length === 0)
                return
            if (playlistId.length > 0)
                workspace.state.renamePlaylist(playlistId, name)
            else
                workspace.state.createPlaylist(name)
            close()
        }

        contentItem: AppTextField {
            id: nameField
            objectName: "playlist-name-field"
            implicitWidth: 360
            label: L10n.tr.text("libraryExplorer.playlistName")
            onAccepted: nameDialog.submit()
        }
        footer: Row {
            layoutDirection: Qt.RightToLeft
            spacing: 8
            padding: 24
            topPadding: 8
            AppButton {
                objectName: "playlist-name-save"
                text: L10n.tr.text("common.save")
                enabled: nameDialog.name.length > 0
                onClicked: nameDialog.submit()
            }
            AppButton {
                variant: "text"
                text: L10n.tr.text("common.cancel")
                onClicked: nameDialog.close()
            }
        }
    }

    AppConfirmDialog {
        id: deleteDialog
        objectName: "playlist-delete-dialog"
        property string playlistId
        title: L10n.tr.text("playlistLibrary.deleteTitle")
        confirmLabel: L10n.tr.text("common.delete")
        onAnswered: confirmed => {
            if (confirmed)
                workspace.state.deletePlaylist(playlistId)
        }
    }
}
