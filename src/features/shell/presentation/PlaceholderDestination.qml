import QtQuick
import Korvel.Theme

// A destination whose screen belongs to a part of the application not yet
// present: the page frame under the destination's own name.
DestinationPage {
    id: placeholder
    required property int index
    objectName: "placeholder-destination-" + index

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: 48
        text: placeholder.title
        font.family: Theme.fontFamily
        font.pixelSize: 20
        color: Theme.roles.textMuted
        opacity: 0.6
    }
}
