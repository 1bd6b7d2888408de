import QtQuick
import Korvel.Theme
import Korvel.Following

// The Following workspace on its own, at the window's usual size.
Rectangle {
    id: host
    required property QtObject workspace
    width: 1280
    height: 800
    color: Theme.roles.background

    FollowingWorkspace {
        anchors.fill: parent
        state: host.workspace
    }
}
