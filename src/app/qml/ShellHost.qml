import QtQuick
import Korvel.App

// Hosts the application shell.
Rectangle {
    objectName: "app-shell"
    color: Theme.background

    Image {
        objectName: "app-shell-logo"
        anchors.centerIn: parent
        width: 96
        height: 96
        opacity: 0.35
        source: Brand.logoMarkUrl
        fillMode: Image.PreserveAspectFit
        mipmap: true
    }
}
