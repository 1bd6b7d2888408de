import QtQuick
import Korvel.Theme
import Korvel.DownloadList

Rectangle {
    id: host
    required property TikTokPostDetailModel post
    width: 1100
    height: 640
    color: "white"

    TikTokPostDetailView {
        anchors.fill: parent
        anchors.margins: 16
        post: host.post
    }
}
