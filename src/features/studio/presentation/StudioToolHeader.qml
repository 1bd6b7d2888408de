import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The current tool: its tile, name, description and guide.
Column {
    id: header
    required property studioToolEntry tool
    spacing: 12
    Row {
        spacing: 14
        width: header.width
        Rectangle {
            width: 44
            height: 44
            radius: 12
            color: Theme.withAlpha(header.tool.color, 0.15)
            AppIcon {
                anchors.centerIn: parent
                name: header.tool.icon
                size: 24
                color: header.tool.color
            }
        }
        Column {
            width: header.width - 58
            anchors.verticalCenter: parent.verticalCenter
            AppText {
                objectName: "studio-tool-title"
                width: parent.width
                text: L10n.tr.text(header.tool.nameKey)
                elide: Text.ElideRight
                textStyle: Theme.type.titleLarge
                weight: Font.Bold
                color: Theme.roles.text
            }
            AppText {
                width: parent.width
                text: L10n.tr.text(header.tool.descKey)
                elide: Text.ElideRight
                color: Theme.roles.textSecondary
            }
        }
    }
    Rectangle {
        width: header.width
        implicitHeight: guide.implicitHeight + 24
        radius: 10
        color: Theme.withAlpha(header.tool.color, 0.07)
        AppText {
            id: guide
            x: 12
            y: 12
            width: parent.width - 24
            text: L10n.tr.text(header.tool.guideKey)
            wrapMode: Text.Wrap
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textSecondary
        }
    }
}
