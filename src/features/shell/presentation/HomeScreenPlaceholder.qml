import QtQuick
import Korvel.Theme

// The region of the home screen until the home screen itself is hosted.
Rectangle {
    objectName: "home-screen-placeholder"
    property url logoMarkSource
    color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase

    Image {
        anchors.centerIn: parent
        width: 96
        height: 96
        opacity: 0.35
        source: parent.logoMarkSource
        fillMode: Image.PreserveAspectFit
        mipmap: true
    }
}
