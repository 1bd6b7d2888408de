import QtQuick
import Korvel.Following

// The Following destination on its own: the workspace without a host
// search field, finding sources through channel discovery and opening a
// source's page in the browser.
Item {
    id: view
    required property FollowingDestination destination
    property string searchQuery

    objectName: "following-destination"
    readonly property FollowingWorkspaceState state: destination.createWorkspace(view)

    FollowingWorkspace {
        anchors.fill: parent
        state: view.state
        searchQuery: view.searchQuery
        onClearSearch: view.searchQuery = ""
        onFindSource: text => view.destination.findSource(text, view)
        onOpenSource: url => view.destination.openSource(url)
    }
}
