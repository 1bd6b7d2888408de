import QtQuick
import Korvel.Theme
import Korvel.DownloadList

Rectangle {
    id: host
    required property DownloadListController controller
    required property string viewMode
    width: 1280
    height: 800
    color: "white"
    readonly property Flickable flickable: body.gridMode ? body.grid : body.list

    DownloadListView {
        id: body
        anchors.fill: parent
        anchors.margins: 16
        controller: host.controller
        viewMode: host.viewMode
    }
}
