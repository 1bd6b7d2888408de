import QtQuick
import Korvel.Ui
import Korvel.Player

// A short-lived bubble that answers a key: the new volume or speed, a saved
// screenshot, a frame step or cinema mode. Each request starts it again.
Rectangle {
    id: bubble
    objectName: "video_player_feedback"
    required property videoFeedback feedback
    required property int sequence

    width: Math.max(96, content.implicitWidth + 32)
    height: 72
    radius: 12
    color: "#b3000000"
    opacity: 0
    visible: opacity > 0

    onSequenceChanged: {
        opacity = 1
        hold.restart()
    }
    Timer {
        id: hold
        interval: 800
        onTriggered: bubble.opacity = 0
    }
    Behavior on opacity { NumberAnimation { duration: 150 } }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: bubble.feedback.icon.length > 0
            name: bubble.feedback.icon
            size: 28
            color: "white"
        }
        AppText {
            objectName: "video_player_feedback_text"
            anchors.verticalCenter: parent.verticalCenter
            visible: text.length > 0
            color: "white"
            text: bubble.feedback.label
        }
    }
}
