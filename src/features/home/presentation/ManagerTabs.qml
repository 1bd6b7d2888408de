pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Home
import Korvel.L10n
import Korvel.Theme

// The manager's tabs (history tabs with count badges, or the Dunvale scopes).
Row {
    id: row
    objectName: "manager_tabs"
    required property HomeManagerModel manager
    spacing: 4

    Repeater {
        model: row.manager.tabs
        delegate: Item {
            id: tab
            required property homeManagerTab modelData
            required property int index
            readonly property bool current: modelData.current
            implicitWidth: content.implicitWidth + 16
            implicitHeight: 38
            activeFocusOnTab: true
            Accessible.role: Accessible.Button
            Accessible.name: L10n.tr.text(modelData.labelKey) + (modelData.showsBadge ? ", " + modelData.count : "")
            Keys.onSpacePressed: row.manager.activateTab(index)
            Keys.onReturnPressed: row.manager.activateTab(index)

            Row {
                id: content
                anchors.centerIn: parent
                spacing: 6
                Text {
                    text: L10n.tr.text(tab.modelData.labelKey)
                    font.pixelSize: 15
                    font.weight: tab.current ? Font.Medium : Font.Normal
                    color: tab.current ? Theme.roles.text : Theme.roles.textMuted
                    elide: Text.ElideRight
                    anchors.verticalCenter: parent.verticalCenter
                }
                Rectangle {
                    visible: tab.modelData.showsBadge && tab.modelData.count > 0
                    height: 18
                    width: Math.max(18, badgeText.implicitWidth + 10)
                    radius: 9
                    color: tab.current ? Theme.roles.selectedBackground : Theme.roles.surface2
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: badgeText
                        anchors.centerIn: parent
                        text: tab.modelData.count
                        font.pixelSize: 13
                        color: tab.current ? Theme.roles.selectedForeground : Theme.roles.textSecondary
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                width: content.width
                height: 2
                color: tab.current ? Theme.roles.focus : "transparent"
                Behavior on color { ColorAnimation { duration: 300; easing.type: Easing.OutCubic } }
            }
            Rectangle {
                anchors.fill: parent
                radius: 6
                color: "transparent"
                border.width: 1.5
                border.color: tab.activeFocus ? Theme.roles.focus : "transparent"
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: row.manager.activateTab(tab.index)
            }
        }
    }
}
