import QtQuick
import QtQuick.Layouts
import Korvel.DownloadDetail
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The play queue: shuffle and repeat, the number of items and one line per
// item; a tap on another item moves the panel to it.
Item {
    id: tab
    required property PanelTabsModel model

    PanelTabEmpty {
        objectName: "right_panel_queue_empty"
        anchors.fill: parent
        visible: tab.model.queueCount === 0
        icon: "playlist_play"
        message: L10n.tr.text("rightPanel.playlistTab.empty")
    }
    ColumnLayout {
        anchors.fill: parent
        visible: tab.model.queueCount > 0
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            PanelQueueToggle {
                objectName: "right_panel_queue_shuffle"
                icon: "shuffle"
                active: tab.model.shuffle
                tooltip: L10n.tr.text("rightPanel.playlistTab.shuffle")
                onClicked: tab.model.toggleShuffle()
            }
            PanelQueueToggle {
                objectName: "right_panel_queue_repeat"
                icon: tab.model.repeatMode === "repeatOne" ? "repeat_one" : "repeat"
                active: tab.model.repeatMode !== "off"
                tooltip: L10n.tr.text("rightPanel.playlistTab.repeat")
                onClicked: tab.model.cycleRepeatMode()
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: count.implicitWidth + 16
                implicitHeight: 24
                radius: 12
                color: Qt.alpha(Theme.roles.accent, 0.1)
                AppText {
                    id: count
                    anchors.centerIn: parent
                    text: tab.model.queueCountText
                    color: Theme.roles.accent
                }
            }
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            boundsBehavior: Flickable.StopAtBounds
            model: tab.model.queue
            delegate: PanelQueueItem {
                width: ListView.view.width
                onActivated: function (row) { tab.model.openQueueItem(row) }
            }
        }
    }
}
