import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The browser without its web component, or with a web view that did not
// start: what is missing, where to get help, and a new try.
Rectangle {
    id: page
    objectName: "browser-missing-runtime"
    property bool missing: true
    signal retry()
    signal help()
    color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(520, page.width - 48)
        spacing: 12
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "public"
            size: 48
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text(page.missing ? "browser.webView2MissingTitle" : "browser.errorLoading")
            font.pixelSize: 20
            font.bold: true
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            visible: page.missing
            wrapMode: Text.Wrap
            text: L10n.tr.text("browser.webView2MissingMessage")
            color: Theme.roles.textSecondary
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            AppButton {
                objectName: "browser-runtime-help"
                visible: page.missing
                text: L10n.tr.text("browser.webView2Get")
                onClicked: page.help()
            }
            AppButton {
                objectName: "browser-runtime-retry"
                variant: "outlined"
                text: L10n.tr.text("common.retry")
                onClicked: page.retry()
            }
        }
    }
}
