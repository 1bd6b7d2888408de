import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Browser
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Back, forward, reload or stop, home, the address bar with its security
// mark, the star, the media found and the menu.
Rectangle {
    id: toolbar
    objectName: "browser-toolbar"
    required property BrowserScreenState browser
    required property BrowserTab tab
    required property AppWebView view
    required property bool sniffOpen
    signal sniffToggled()
    signal findToggled()

    implicitHeight: 52
    color: Theme.roles.surface1

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4

        AppIconButton {
            objectName: "browser-back"
            iconName: "arrow_back"
            text: L10n.tr.text("browser.back")
            enabled: toolbar.view !== null && toolbar.view.canGoBack
            onClicked: toolbar.view.goBack()
        }
        AppIconButton {
            objectName: "browser-forward"
            iconName: "arrow_forward"
            text: L10n.tr.text("browser.forward")
            enabled: toolbar.view !== null && toolbar.view.canGoForward
            onClicked: toolbar.view.goForward()
        }
        AppIconButton {
            objectName: "browser-reload"
            readonly property bool stopping: toolbar.tab !== null && toolbar.tab.loading
            iconName: stopping ? "stop" : "refresh"
            text: L10n.tr.text(stopping ? "browser.stop" : "browser.refresh")
            enabled: toolbar.tab !== null && !toolbar.tab.newTabPage
            onClicked: stopping ? toolbar.view.stop() : toolbar.tab.reload()
        }
        AppIconButton {
            objectName: "browser-home"
            iconName: "home"
            text: L10n.tr.text("browser.home")
            onClicked: toolbar.browser.goHome()
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 38
            radius: 19
            color: Theme.roles.surface2
            border.color: address.activeFocus ? Theme.roles.focus : "transparent"

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 6
                AppIcon {
                    objectName: "browser-security-mark"
                    visible: toolbar.tab !== null && !toolbar.tab.newTabPage
                    name: toolbar.tab !== null && toolbar.tab.secure ? "lock" : "warning"
                    size: 16
                    color: toolbar.tab !== null && toolbar.tab.secure ? "#15803D" : "#B45309"
                    Accessible.ignored: false
                    Accessible.name: L10n.tr.text(toolbar.tab !== null && toolbar.tab.secure ? "https.secure" : "https.insecure")
                }
                AppText {
                    objectName: "browser-insecure-label"
                    visible: toolbar.tab !== null && toolbar.tab.insecure
                    text: L10n.tr.text("https.insecure")
                    color: "#B45309"
                }
                TextInput {
                    id: address
                    objectName: "browser-address"
                    Layout.fillWidth: true
                    clip: true
                    selectByMouse: true
                    color: Theme.roles.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    maximumLength: 10240
                    text: toolbar.tab ? toolbar.tab.address : ""
                    Accessible.role: Accessible.EditableText
                    Accessible.name: L10n.tr.text("browser.urlPlaceholder")
                    onAccepted: {
                        toolbar.browser.submitAddress(address.text)
                        address.focus = false
                    }
                    Text {
                        anchors.fill: parent
                        visible: address.text === "" && !address.activeFocus
                        text: L10n.tr.text("browser.urlPlaceholder")
                        color: Theme.roles.textMuted
                        font: address.font
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                AppIconButton {
                    objectName: "browser-star"
                    implicitWidth: 30
                    implicitHeight: 30
                    iconSize: 18
                    iconName: "star"
                    selected: toolbar.browser.bookmarked
                    visible: toolbar.tab !== null && !toolbar.tab.newTabPage
                    text: L10n.tr.text(toolbar.browser.bookmarked ? "browser.removeBookmark" : "browser.addBookmark")
                    onClicked: toolbar.browser.toggleBookmark()
                }
            }
        }

        AppButton {
            objectName: "browser-media-found"
            variant: toolbar.sniffOpen ? "filled" : "outlined"
            iconName: "download"
            visible: toolbar.tab !== null && toolbar.tab.media.length > 0
            text: toolbar.tab ? L10n.tr.positional("browser.mediaSniffCount", [toolbar.tab.media.length]) : ""
            onClicked: toolbar.sniffToggled()
        }
        AppIconButton {
            id: menuButton
            objectName: "browser-menu"
            iconName: "more_vert"
            text: L10n.tr.text("common.more")
            onClicked: menu.open()
            BrowserMenu {
                id: menu
                y: menuButton.height
                browser: toolbar.browser
                onFindChosen: toolbar.findToggled()
            }
        }
    }
}
