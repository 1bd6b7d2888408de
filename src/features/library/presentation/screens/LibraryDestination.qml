import QtQuick
import Korvel.Library

// The inline components read the ids of this file, which the linter of Qt 6.4 takes as unknown there.
// qmllint disable unqualified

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
