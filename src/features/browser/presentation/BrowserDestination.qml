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
                // A tab's web view is made outside its delegate: the engine
                // answers a page script through the view's own QML context,
                // and a delegate's context goes the moment its tab closes,
                // while the view itself goes only later. Made from here, the
                // view keeps a context for as long as it lives.
                Component {
                    id: webViewComponent
                    AppWebView {
                        objectName: "browser-web-view"
                        anchors.fill: parent
                    }
                }

                Repeater {
                    model: destination.browser.tabs
                    delegate: Item {
                        id: page
                        required property BrowserTab tab
                        readonly property bool current: page.tab === destination.tab
                        property AppWebView webView: null
                        anchors.fill: parent
                        visible: page.current

                        Component.onCompleted: {
                            page.webView = webViewComponent.createObject(page, { controller: page.tab.controller, z: -1 })
                        }
                        Binding {
                            target: page.webView
                            property: "shown"
                            value: page.current && destination.active && !page.tab.newTabPage
                                   && page.tab.failure === BrowserTab.NoFailure
                            when: page.webView !== null
                        }
                        Binding {
                            target: page.webView
                            property: "popupBlocking"
                            value: destination.browser.popupBlocking
                            when: page.webView !== null
                        }
                        Connections {
                            target: page.webView
                            function onTitleChanged() { page.tab.setTitle(page.webView.title) }
                            function onPopupRequested(address: url) { destination.browser.newTab(address.toString()) }
                            function onFindTextFinished(matches: int, active: int) { page.tab.setFindResult(matches, active) }
                        }
                        // Another tab's view the binding would put back on
                        // leaving may be closed by then: nothing is put back.
                        Binding {
                            target: pages
                            property: "activeView"
                            value: page.webView
                            when: page.current
                            restoreMode: Binding.RestoreNone
                        }
                        BrowserNewTabPage {
                            anchors.fill: parent
                            visible: page.tab.newTabPage
                            browser: destination.browser
                        }
                        BrowserErrorPage {
                            anchors.fill: parent
                            visible: !page.tab.newTabPage && page.tab.failure !== BrowserTab.NoFailure
                            tab: page.tab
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
