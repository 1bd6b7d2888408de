import QtQuick
import Korvel.Library

// The folders destination: one explorer for as long as it is shown.
Item {
    id: destination
    required property LibraryScreenHost host

    LibraryScreen {
        anchors.fill: parent
        state: destination.host.makeScreen(destination)
    }
}
