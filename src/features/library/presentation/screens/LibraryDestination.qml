import QtQuick
import Korvel.Library

// The library destinations: Folders' explorer, or Playlist's workspace,
// one for as long as it is shown.
Item {
    id: destination
    required property LibraryScreenHost host
    property bool playlists: false

    Loader {
        anchors.fill: parent
        sourceComponent: destination.playlists ? workspaceView : explorerView
    }
    Component {
        id: explorerView
        LibraryScreen {
            state: destination.host.makeScreen(destination)
        }
    }
    Component {
        id: workspaceView
        PlaylistWorkspace {
            state: destination.host.makeWorkspace(destination)
        }
    }
}
