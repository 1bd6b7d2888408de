import QtQuick
import Korvel.Theme
import Korvel.Ui

// A video's still with rounded corners, a play glyph while it has none, and
// its duration in the corner when asked.
Rectangle {
    id: thumb
    property string url
    property string duration
    radius: 6
    color: Theme.tone.surface2
    clip: true

    AppIcon {
        anchors.centerIn: parent
        visible: image.failed
        name: "play_arrow"
        size: Math.min(28, thumb.height * 0.5)
        color: Theme.roles.textMuted
    }
    AppCachedImage {
        id: image
        anchors.fill: parent
        visible: !image.failed
        url: thumb.url
        borderRadius: thumb.radius
    }
    Rectangle {
        visible: thumb.duration.length > 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 6
        width: durationText.implicitWidth + 8
        height: durationText.implicitHeight + 2
        radius: 3
        color: "#cc000000"
        AppText {
            id: durationText
            anchors.centerIn: parent
            text: thumb.duration
            color: "white"
            textStyle: Theme.type.labelSmall
        }
    }
}
