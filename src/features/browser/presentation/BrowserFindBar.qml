import QtQuick
import QtQuick.Layouts
import Korvel.Browser
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Find in page: the text, "n of m", previous, next and close.
Rectangle {
    id: bar
    objectName: "browser-find-bar"
    required property BrowserTab tab
    required property AppWebView view
    signal closed()

    function focusField() {
        field.forceActiveFocus()
        field.selectAll()
    }
    function find(backward: bool) {
        if (bar.view === null)
            return
        bar.view.findText(field.text, backward)
    }
    function close() {
        if (bar.view !== null)
            bar.view.findText("", false)
        if (bar.tab !== null)
            bar.tab.setFindResult(0, 0)
        bar.closed()
    }

    // Text searched for while the page loads finds nothing yet: the search
    // runs again once the page is there.
    readonly property bool pageLoading: bar.tab !== null && bar.tab.loading
    onPageLoadingChanged: if (!bar.pageLoading && bar.visible && field.text !== "") bar.find(false)

    implicitHeight: 44
    color: Theme.roles.surface1

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 8
        spacing: 6
        AppTextField {
            id: field
            objectName: "browser-find-field"
            Layout.preferredWidth: 280
            label: L10n.tr.text("findInPage.placeholder")
            onTextChanged: bar.find(false)
            onAccepted: bar.find(false)
            Keys.onEscapePressed: bar.close()
        }
        AppText {
            objectName: "browser-find-count"
            text: field.text === "" || bar.tab === null ? ""
                  : bar.tab.findMatches === 0 ? L10n.tr.text("findInPage.noMatches")
                  : L10n.tr.positional("findInPage.matchCount", [bar.tab.findActive, bar.tab.findMatches])
            color: Theme.roles.textSecondary
        }
        AppIconButton {
            iconName: "arrow_upward"
            text: L10n.tr.text("findInPage.previous")
            onClicked: bar.find(true)
        }
        AppIconButton {
            iconName: "arrow_downward"
            text: L10n.tr.text("findInPage.next")
            onClicked: bar.find(false)
        }
        Item { Layout.fillWidth: true }
        AppIconButton {
            objectName: "browser-find-close"
            iconName: "close"
            text: L10n.tr.text("findInPage.close")
            onClicked: bar.close()
        }
    }
}
