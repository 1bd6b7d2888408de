import QtQuick
import Korvel.App
import Korvel.Theme

// Shown in place of the application when the current language's file cannot
// be read; its texts cannot come from that file, so it shows the error as is.
Rectangle {
    id: view
    objectName: "app-localization-error"
    required property string errorText

    color: Theme.roles.background

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 560)
        spacing: 16

        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56
            height: 56
            source: Brand.logoMarkUrl
            fillMode: Image.PreserveAspectFit
            mipmap: true
            Accessible.ignored: true
        }
        Text {
            objectName: "app-localization-error-text"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            color: Theme.roles.text
            font.pixelSize: 15
            text: view.errorText
        }
    }
}
