import QtQuick
import QtQuick.Layouts
import Korvel.Browser
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// A page that did not load, a refused certificate or a crashed page, with
// Reload for that tab only.
Rectangle {
    id: page
    objectName: "browser-error-page"
    required property BrowserTab tab
    color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(520, page.width - 48)
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: page.tab.failure === BrowserTab.CertificateRejected ? "lock" : "error_outline"
            size: 40
            color: Theme.roles.danger
        }
        AppText {
            objectName: "browser-error-text"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.tr.text("browser.errorLoading")
            font.pixelSize: 18
        }
        AppText {
            objectName: "browser-error-insecure"
            Layout.alignment: Qt.AlignHCenter
            visible: page.tab.failure === BrowserTab.CertificateRejected
            text: L10n.tr.text("https.insecure")
            color: Theme.roles.danger
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: page.tab.address
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: Theme.roles.textMuted
        }
        AppButton {
            objectName: "browser-error-reload"
            Layout.alignment: Qt.AlignHCenter
            text: L10n.tr.text("browser.refresh")
            onClicked: page.tab.reload()
        }
    }
}
