import QtQuick
import Korvel.Theme
import Korvel.DownloadList

Rectangle {
    id: host
    required property PlaylistLibraryModel library
    required property int libraryWidth
    width: libraryWidth
    height: 520
    color: Theme.roles.background

    PlaylistLibraryView {
        anchors.fill: parent
        library: host.library
    }
}
