import QtQuick
import Korvel.Incidents

// Draws nothing: once on screen, and again whenever what it stands for
// changes, it records that the failure card showed its advice.
Item {
    id: marker
    required property FailureAdviceModel advice
    required property string downloadKey
    required property string errorCode
    required property string adviceId
    implicitWidth: 0
    implicitHeight: 0

    function record() {
        if (marker.visible)
            marker.advice.recordShown(marker.adviceId, marker.downloadKey, marker.errorCode)
    }
    // Runs once the frame that shows the marker is done.
    Timer {
        id: afterFrame
        interval: 0
        onTriggered: marker.record()
    }
    Component.onCompleted: afterFrame.restart()
    onDownloadKeyChanged: afterFrame.restart()
    onErrorCodeChanged: afterFrame.restart()
    onAdviceIdChanged: afterFrame.restart()
}
