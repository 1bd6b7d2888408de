import QtQuick
import Korvel.Theme
import Korvel.DownloadList

Rectangle {
    id: host
    required property DownloadListController controller
    required property int listWidth
    required property bool dark
    property string viewMode: "list"
    property bool rtl: false
    LayoutMirroring.enabled: host.rtl
    LayoutMirroring.childrenInherit: true
    Component.onCompleted: Theme.dark = host.dark
    width: 1280
    height: 800
    color: Theme.dark ? Theme.palette.homeDarkCardBg : "white"

    DownloadListView {
        objectName: "hosted_list"
        x: 16
        y: 16
        width: host.listWidth
        height: host.height - 32
        controller: host.controller
        viewMode: host.viewMode
    }
}
