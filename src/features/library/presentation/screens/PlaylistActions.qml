import QtQuick
import Korvel.L10n
import Korvel.Ui

// Play a playlist, or rename or delete it from its menu.
Row {
    id: actions
    property string playlistId
    property int itemCount
    property bool showPlay: true
    signal play()
    signal rename()
    signal remove()
    spacing: 0

    PlaylistTipButton {
        objectName: "playlist-play-" + actions.playlistId
        iconName: "play_arrow"
        tip: L10n.tr.text("playlistLibrary.playPlaylist")
        visible: actions.showPlay
        enabled: actions.itemCount !== 0
        onClicked: actions.play()
    }
    PlaylistTipButton {
        objectName: "playlist-actions-" + actions.playlistId
        iconName: "more_vert"
        tip: L10n.tr.text("playlistLibrary.actions")
        onClicked: menu.popup()
        AppMenu {
            id: menu
            AppMenuItem {
                height: 48
                text: L10n.tr.text("libraryExplorer.rename")
                onTriggered: actions.rename()
            }
            AppMenuItem {
                objectName: "playlist-delete-" + actions.playlistId
                height: 48
                text: L10n.tr.text("playlist.manage.deleteTitle")
                onTriggered: actions.remove()
            }
        }
    }
}
