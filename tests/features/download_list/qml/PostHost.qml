import QtQuick
import Korvel.Theme
import Korvel.DownloadList

Rectangle {
    id: host
    required property TikTokPostDetailModel post
    property int postWidth: 1100
    // Above 0: a stand-in for the home screen's batch bar, this wide.
    property int batchBarWidth: 0
    width: postWidth
    height: 640
    color: "white"

    TikTokPostDetailView {
        anchors.fill: parent
        anchors.margins: 16
        post: host.post
        batchActions: host.batchBarWidth > 0 ? standInBar : null
    }

    Component {
        id: standInBar
        Rectangle {
            objectName: "stand_in_batch_bar"
            implicitWidth: host.batchBarWidth
            implicitHeight: 48
            color: "#d8e4f8"
            border.color: "#3b6fd8"
            Text {
                anchors.centerIn: parent
                text: "batch actions"
            }
        }
    }
}
