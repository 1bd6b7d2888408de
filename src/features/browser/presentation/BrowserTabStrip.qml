import QtQuick
import QtQuick.Layouts
import Korvel.Browser
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The row of tabs with the new tab button.
Rectangle {
    id: strip
    objectName: "browser-tab-strip"
    required property BrowserScreenState browser
    implicitHeight: 40
    color: Theme.roles.surface2

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4

        Repeater {
            model: strip.browser.tabs
            // The delegates read this view by id.
            // qmllint disable unqualified
            delegate: Rectangle {
                id: chip
                required property BrowserTab tab
                required property int index
                readonly property bool current: chip.index === strip.browser.activeIndex
                objectName: "browser-tab-" + chip.index
                Layout.preferredWidth: 200
                Layout.maximumWidth: 200
                Layout.minimumWidth: 64
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                radius: 8
                color: chip.current ? (Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase) : "transparent"
                Accessible.role: Accessible.PageTab
                Accessible.name: chip.tab.title

                MouseArea {
                    anchors.fill: parent
                    onClicked: strip.browser.selectTab(chip.index)
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    spacing: 2
                    AppText {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        text: chip.tab.newTabPage ? L10n.tr.text("browser.newTabTitle") : chip.tab.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: chip.current ? Theme.roles.text : Theme.roles.textSecondary
                    }
                    Item {
                        Layout.preferredWidth: 28
                        Layout.fillHeight: true
                        AppIcon {
                            anchors.centerIn: parent
                            name: "close"
                            size: 16
                        }
                        MouseArea {
                            objectName: "browser-tab-close-" + chip.index
                            anchors.fill: parent
                            Accessible.role: Accessible.Button
                            Accessible.name: L10n.tr.text("browser.closeTab")
                            onClicked: strip.browser.closeTab(chip.index)
                        }
                    }
                }
            }
        }
        AppIconButton {
            objectName: "browser-new-tab"
            iconName: "add"
            text: L10n.tr.text("browser.newTab")
            onClicked: strip.browser.newTab()
        }
        Item { Layout.fillWidth: true }
    }
// qmllint enable unqualified
}
