import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Browser
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.Ui.Core

// The browser destination: tabs, the toolbar with the address bar, the
// pages (hidden tabs frozen) and the panels over them.
Rectangle {
    id: destination
    objectName: "browser-destination"
    required property BrowserScreenState browser
    // The shell's shortcut controller, which Ctrl+F and Ctrl+W go through.
    required property QtObject shortcuts
    // The destination is the one shown; a hidden destination freezes its pages.
    required property bool active
    property bool findOpen: false
    property bool sniffOpen: false
    readonly property BrowserTab tab: destination.browser.activeTab

    color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase

    Component.onCompleted: {
        destination.browser.attachShortcuts(destination.shortcuts)
        destination.browser.setShown(destination.active)
        destination.browser.start()
    }
    onActiveChanged: {
        if (destination.browser)
            destination.browser.setShown(destination.active)
        if (destination.active && destination.browser)
            destination.browser.start()
    }

    Connections {
        target: destination.browser
        function onSniffPanelRequested() { destination.sniffOpen = true }
        function onFindRequested() {
            destination.findOpen = true
            findBar.focusField()
        }
        function onMessageChanged() {
            if (destination.browser.message !== "") {
                AppSnackBar.info(destination.browser.message)
                destination.browser.clearMessage()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: destination.browser.status === BrowserScreenState.Ready

        BrowserTabStrip {
            Layout.fillWidth: true
            browser: destination.browser
        }
        BrowserToolbar {
            id: toolbar
            Layout.fillWidth: true
            browser: destination.browser
            tab: destination.tab
            view: pages.activeView
            sniffOpen: destination.sniffOpen
            onSniffToggled: destination.sniffOpen = !destination.sniffOpen
            onFindToggled: {
                destination.findOpen = true
                findBar.focusField()
            }
        }
        AppStockProgressBar {
            Layout.fillWidth: true
            Layout.preferredHeight: 2
            visible: destination.tab !== null && destination.tab.loading
            value: destination.tab ? destination.tab.progress / 100 : 0
        }
        BrowserFindBar {
            id: findBar
            Layout.fillWidth: true
            visible: destination.findOpen
            tab: destination.tab
            view: pages.activeView
            onClosed: destination.findOpen = false
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Item {
                id: pages
                Layout.fillWidth: true
                Layout.fillHeight: true
                property AppWebView activeView: null

                // The delegates read the destination by id, as the rest of this file does.
                // qmllint disable unqualified
                Repeater {
                    model: destination.browser.tabs
                    delegate: Item {
                        id: page
                        required property BrowserTab modelData
                        readonly property bool current: page.modelData === destination.tab
                        anchors.fill: parent
                        visible: page.current

                        AppWebView {
                            id: webView
                            objectName: "browser-web-view"
                            anchors.fill: parent
                            controller: page.modelData.controller
                            shown: page.current && destination.active && !page.modelData.newTabPage
                                   && page.modelData.failure === BrowserTab.NoFailure
                            popupBlocking: destination.browser.popupBlocking
                            onTitleChanged: page.modelData.setTitle(webView.title)
                            onPopupRequested: function(address) { destination.browser.newTab(address.toString()) }
                            onFindTextFinished: function(matches, active) { page.modelData.setFindResult(matches, active) }
                        }
                        Binding {
                            target: pages
                            property: "activeView"
                            value: webView
                            when: page.current
                        }
                        BrowserNewTabPage {
                            anchors.fill: parent
                            visible: page.modelData.newTabPage
                            browser: destination.browser
                        }
                        BrowserErrorPage {
                            anchors.fill: parent
                            visible: !page.modelData.newTabPage && page.modelData.failure !== BrowserTab.NoFailure
                            tab: page.modelData
                        }
                    }
                }
                // qmllint enable unqualified
            }

            BrowserSniffPanel {
                Layout.fillHeight: true
                Layout.preferredWidth: 320
                visible: destination.sniffOpen
                browser: destination.browser
                tab: destination.tab
                onClosed: destination.sniffOpen = false
            }
        }

        Rectangle {
            objectName: "browser-external-offer"
            Layout.fillWidth: true
            visible: destination.tab !== null && destination.tab.externalOffer !== ""
            implicitHeight: offerRow.implicitHeight + 16
            color: Theme.roles.surface2
            RowLayout {
                id: offerRow
                anchors.fill: parent
                anchors.margins: 8
                AppText {
                    Layout.fillWidth: true
                    text: destination.tab ? destination.tab.externalOffer : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                }
                AppButton {
                    text: L10n.tr.text("browser.openExternal")
                    onClicked: destination.browser.openExternalOffer()
                }
                AppIconButton {
                    iconName: "close"
                    text: L10n.tr.text("common.close")
                    onClicked: destination.tab.dismissExternalOffer()
                }
            }
        }
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: destination.browser.status === BrowserScreenState.Starting
        running: visible
    }

    BrowserMissingRuntime {
        anchors.fill: parent
        visible: destination.browser.status === BrowserScreenState.RuntimeMissing
                 || destination.browser.status === BrowserScreenState.Failed
        missing: destination.browser.status === BrowserScreenState.RuntimeMissing
        onRetry: destination.browser.start()
        onHelp: destination.browser.openHelp()
    }
}
