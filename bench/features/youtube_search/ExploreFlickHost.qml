import QtQuick
import Korvel.Theme
import Korvel.YouTubeSearch

// One of the Explore screen's lists on its own, at the width beside the
// detail panel, its rows the screen's own.
Rectangle {
    id: host
    required property ExploreDestination destination
    width: 860
    height: 716
    color: Theme.roles.background
    Component.onCompleted: destination.loadDiscovery()

    ExploreResultList {
        anchors.fill: parent
        destination: host.destination
        list: "trending"
        view: host.destination.discoveryView
    }
}
