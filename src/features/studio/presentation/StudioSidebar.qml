pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The tools in their five categories under the studio's title; a tap selects one.
Flickable {
    id: sidebar
    objectName: "studio-sidebar"
    required property StudioScreenController studio
    clip: true
    contentWidth: width
    contentHeight: list.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: AppScrollBar {}

    Column {
        id: list
        x: 16
        y: 24
        width: sidebar.width - 32
        AppText {
            width: list.width
            bottomPadding: 12
            text: L10n.tr.text("studio.title")
            textStyle: Theme.type.titleLarge
            weight: Font.Bold
            color: Theme.roles.text
        }
        Repeater {
            model: sidebar.studio.categories
    delegate: Column {
        id: category
        required property studioCategoryEntry modelData
        width: list.width
        bottomPadding: 8
        AppText {
            topPadding: 8
            bottomPadding: 4
            leftPadding: 8
            text: L10n.tr.text(category.modelData.titleKey).toUpperCase()
            textStyle: Theme.type.labelSmall
            weight: Font.Bold
            color: Theme.roles.textMuted
        }
        Repeater {
            model: category.modelData.tools
            delegate: ItemDelegate {
                id: row
                required property studioToolEntry modelData
                readonly property bool selected: sidebar.studio.tool.id === modelData.id
                objectName: "studio-tool-" + modelData.id
                width: category.width
                height: 44
                hoverEnabled: true
                Accessible.role: Accessible.Button
                Accessible.name: L10n.tr.text(modelData.nameKey)
                Accessible.checked: selected
                ToolTip.visible: hovered
                ToolTip.delay: 450
                ToolTip.text: L10n.tr.text(modelData.descKey)
                onClicked: sidebar.studio.selectTool(modelData.id)
                background: Rectangle {
                    radius: 10
                    color: row.selected ? Theme.withAlpha(row.modelData.color, Theme.dark ? 0.18 : 0.10)
                         : row.hovered ? Theme.withAlpha(Theme.dark ? "white" : "black", 0.04) : "transparent"
                    border.width: row.visualFocus ? 2 : 0
                    border.color: Theme.roles.focus
                    Behavior on color { ColorAnimation { duration: 130 } }
                }
                contentItem: Row {
                    spacing: 12
                    leftPadding: 4
                    Rectangle {
                        width: 30
                        height: 30
                        radius: 8
                        anchors.verticalCenter: parent.verticalCenter
                        color: Theme.withAlpha(row.modelData.color, row.selected ? 0.20 : 0.12)
                        AppIcon {
                            anchors.centerIn: parent
                            name: row.modelData.icon
                            size: 16
                            color: row.modelData.color
                        }
                    }
                    AppText {
                        anchors.verticalCenter: parent.verticalCenter
                        width: row.width - 60
                        text: L10n.tr.text(row.modelData.nameKey)
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        weight: row.selected ? Font.Bold : Font.Medium
                        color: Theme.roles.text
                    }
                }
            }
        }
    }
}
    }
}
