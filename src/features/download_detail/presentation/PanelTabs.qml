import QtQuick
import QtQuick.Layouts
import Korvel.DownloadDetail
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The queue, the tracks and the chapters under the panel's player; the
// bodies take the room the panel has left, within their bounds.
ColumnLayout {
    id: tabs
    objectName: "right_panel_tabs"
    required property PanelTabsModel model
    // The height of the panel's scrolling area.
    property real availableHeight: 0
    spacing: 0

    Connections {
        target: tabs.model
        function onFailed(message: string) { AppSnackBar.error(message) }
    }

    Flickable {
        id: strip
        Layout.fillWidth: true
        Layout.preferredHeight: 36
        contentWidth: bar.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        AppTabBar {
            id: bar
            height: 36
            currentIndex: tabs.model.currentTab
            onCurrentIndexChanged: {
                tabs.model.currentTab = currentIndex
                reveal()
            }
            Component.onCompleted: reveal()
            // Scrolls the strip so that the chosen tab shows whole.
            function reveal() {
                const tab = itemAt(currentIndex)
                if (!tab)
                    return
                if (tab.x + tab.width > strip.contentX + strip.width)
                    strip.contentX = tab.x + tab.width - strip.width
                else if (tab.x < strip.contentX)
                    strip.contentX = tab.x
            }
            AppTabButton {
                objectName: "right_panel_tab_playlist"
                implicitHeight: 36
                text: L10n.tr.text("rightPanel.tabs.playlist")
            }
            AppTabButton {
                objectName: "right_panel_tab_tracks"
                implicitHeight: 36
                text: L10n.tr.text("rightPanel.tabs.subsAudio")
            }
            AppTabButton {
                objectName: "right_panel_tab_chapters"
                implicitHeight: 36
                text: L10n.tr.text("rightPanel.tabs.chapters")
            }
        }
    }
    Item { Layout.preferredHeight: 4 }
    StackLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: tabs.model.viewportHeight(tabs.model.queueCount, tabs.width, tabs.availableHeight)
        currentIndex: tabs.model.currentTab
        PanelQueueTab { model: tabs.model }
        PanelTracksTab { model: tabs.model }
        PanelChaptersTab { model: tabs.model }
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 1
        color: Theme.roles.border
    }
}
