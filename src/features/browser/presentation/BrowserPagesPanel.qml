import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Browser
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The history, grouped Today, Yesterday, This week and Older, or the
// bookmarks; a row opens its page in the current tab.
Popup {
    id: panel
    objectName: "browser-pages-panel"
    required property BrowserScreenState browser
    property bool showingBookmarks: false
    readonly property list<browserPageRow> rows: panel.showingBookmarks ? panel.browser.bookmarks : panel.browser.history

    function show(bookmarks: bool) {
        panel.showingBookmarks = bookmarks
        panel.open()
    }

    x: parent ? parent.width - width : 0
    width: 380
    height: 480
    padding: 0
    background: Rectangle {
        color: Theme.roles.surface1
        radius: 12
        border.color: Theme.roles.outline
    }

    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 0
        AppText {
            Layout.margins: 16
            text: L10n.tr.text(panel.showingBookmarks ? "browser.bookmarks" : "browser.history")
            font.bold: true
        }
        AppText {
            Layout.margins: 16
            visible: panel.rows.length === 0
            text: L10n.tr.text(panel.showingBookmarks ? "browser.noBookmarks" : "browser.noHistory")
            color: Theme.roles.textMuted
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.rows
            section.property: "groupKey"
            section.delegate: AppText {
                required property string section
                leftPadding: 16
                topPadding: 8
                text: section === "" ? "" : L10n.tr.text(section)
                color: Theme.roles.textMuted
            }
            // The delegates read this view by id.
            // qmllint disable unqualified
            delegate: ItemDelegate {
                id: row
                required property browserPageRow modelData
                width: ListView.view.width
                contentItem: ColumnLayout {
                    spacing: 0
                    AppText {
                        Layout.fillWidth: true
                        text: row.modelData.title === "" ? row.modelData.url : row.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: row.modelData.url
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.roles.textMuted
                        font.pixelSize: 12
                    }
                }
                onClicked: {
                    panel.browser.openPage(row.modelData.url)
                    panel.close()
                }
            }
        }
    }
// qmllint enable unqualified
}
