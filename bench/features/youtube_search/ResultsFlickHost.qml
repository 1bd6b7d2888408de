import QtQuick
import Korvel.Theme
import Korvel.YouTubeSearch

// The search sheet's result list on its own, at the sheet's largest size.
Rectangle {
    id: host
    required property QtObject results
    width: 800
    height: 656
    color: Theme.roles.background
    readonly property Flickable flickable: list

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        model: host.results
        cacheBuffer: 400
        reuseItems: true
        delegate: SearchSheetResultRow { width: list.width }
    }
}
