import QtQuick
import QtQuick.Layouts
import Korvel.Browser
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// What a new tab shows: the search field and the bookmarks as quick access.
Rectangle {
    id: page
    objectName: "browser-new-tab-page"
    required property BrowserScreenState browser
    color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase

    ColumnLayout {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: Math.max(32, page.height * 0.18)
        width: Math.min(640, page.width - 48)
        spacing: 16

        AppText {
            Layout.alignment: Qt.AlignHCenter
            text: L10n.tr.text("newTab.browserTitle")
            font.pixelSize: 28
            font.bold: true
        }
        AppText {
            Layout.alignment: Qt.AlignHCenter
            text: L10n.tr.text("newTab.browserSubtitle")
            color: Theme.roles.textSecondary
        }
        AppTextField {
            id: search
            objectName: "browser-new-tab-search"
            Layout.fillWidth: true
            label: L10n.tr.positional("newTab.searchPlaceholder", [page.browser.searchEngineName])
            onAccepted: {
                page.browser.submitAddress(search.text)
                search.text = ""
            }
        }
        AppText {
            visible: page.browser.bookmarks.length > 0
            text: L10n.tr.text("newTab.quickAccess")
            font.bold: true
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: page.browser.bookmarks
                // The delegates read this view by id.
                // qmllint disable unqualified
                delegate: AppButton {
                    id: quick
                    variant: "outlined"
                    required property browserPageRow modelData
                    text: quick.modelData.title === "" ? quick.modelData.url : quick.modelData.title
                    onClicked: page.browser.openPage(quick.modelData.url)
                }
            }
        }
    }
// qmllint enable unqualified
}
