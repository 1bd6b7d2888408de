import QtQuick

// Hosts the application shell.
Rectangle {
    objectName: "app-shell"
    color: Theme.background

    Image {
        anchors.centerIn: parent
        width: 96
        height: 96
        opacity: 0.35
        source: logoMarkUrl
        fillMode: Image.PreserveAspectFit
        mipmap: true
    }
}
