import QtQuick
import Korvel.Browser
import Korvel.L10n
import Korvel.Ui

// The toolbar's menu: history, bookmarks, find in page, copy link and the
// system browser.
AppMenu {
    id: menu
    objectName: "browser-menu-popup"
    required property BrowserScreenState browser
    signal findChosen()
    readonly property bool onPage: menu.browser.activeTab !== null && !menu.browser.activeTab.newTabPage

    AppMenuItem {
        objectName: "browser-menu-history"
        text: L10n.tr.text("browser.history")
        onTriggered: pages.show(false)
    }
    AppMenuItem {
        objectName: "browser-menu-bookmarks"
        text: L10n.tr.text("browser.bookmarks")
        onTriggered: pages.show(true)
    }
    AppMenuItem {
        objectName: "browser-menu-find"
        text: L10n.tr.text("findInPage.placeholder")
        enabled: menu.onPage
        onTriggered: menu.findChosen()
    }
    AppMenuItem {
        objectName: "browser-menu-copy-link"
        text: L10n.tr.text("contextMenu.copyUrl")
        enabled: menu.onPage
        onTriggered: menu.browser.copyLink()
    }
    AppMenuItem {
        objectName: "browser-menu-open-external"
        text: L10n.tr.text("browser.openExternal")
        enabled: menu.onPage
        onTriggered: menu.browser.openExternal()
    }

    BrowserPagesPanel {
        id: pages
        parent: menu.parent
        browser: menu.browser
    }
}
