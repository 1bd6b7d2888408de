import QtQuick
import QtQuick.Controls
import Korvel.App
import Korvel.Theme
import Korvel.L10n
import Korvel.Ui

// Shown while the managed tools are checked.
Rectangle {
    objectName: "app-startup-splash"
    color: Theme.roles.background

    Column {
        anchors.centerIn: parent
        spacing: 20
        Accessible.role: Accessible.StaticText
        Accessible.name: L10n.tr.text("firstRunSetup.preparing")

        Image {
            objectName: "app-startup-splash-logo"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 72
            height: 72
            source: Brand.logoMarkUrl
            fillMode: Image.PreserveAspectFit
            smooth: true
            mipmap: true
            Accessible.ignored: true
        }
        AppStockBusyIndicator {
            objectName: "app-startup-splash-loader"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 22
            height: 22
            palette.dark: Theme.roles.accent
        }
    }
}
