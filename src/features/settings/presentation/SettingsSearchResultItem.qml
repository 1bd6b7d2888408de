import QtQuick
import Korvel.Theme
import Korvel.Ui

// One search result: the setting's name with the query's first occurrence
// in bold, and under it the section it lives in.
Rectangle {
    id: item
    property string label
    property string sectionLabel
    property string icon
    property string query
    property bool selected: false
    signal activated()

    // Cut where the lowercased label holds the query; a label whose
    // lowercase form differs in length shows plain.
    readonly property string wanted: query.trim().toLowerCase()
    readonly property int at: wanted.length > 0 && label.toLowerCase().length === label.length
                              ? label.toLowerCase().indexOf(wanted) : -1

    implicitHeight: content.implicitHeight + 16
    radius: Theme.radius.card
    color: selected ? Theme.roles.selectedBackground : hover.hovered ? Theme.roles.surface3 : "transparent"
    border.width: selected ? 1 : 0
    border.color: Theme.withAlpha(Theme.roles.accent, 0.46)
    Behavior on color { ColorAnimation { duration: 150 } }
    Accessible.role: Accessible.Button
    Accessible.name: label + ", " + sectionLabel
    Accessible.selected: selected
    Accessible.onPressAction: item.activated()

    Column {
        id: content
        x: 12
        y: 8
        width: parent.width - 24
        spacing: 2
        Text {
            width: parent.width
            textFormat: Text.StyledText
            text: item.at < 0 ? item.plain(item.label)
                              : item.plain(item.label.substring(0, item.at)) + "<b>"
                                + item.plain(item.label.substring(item.at, item.at + item.wanted.length)) + "</b>"
                                + item.plain(item.label.substring(item.at + item.wanted.length))
            font.family: Theme.fontFamily
            font.pixelSize: Theme.type.labelMedium.font.pixelSize
            color: Theme.roles.text
            elide: Text.ElideRight
        }
        Row {
            spacing: 4
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: item.icon
                size: 12
                color: Theme.roles.textSecondary
            }
            Text {
                width: content.width - 16
                text: item.sectionLabel
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Theme.roles.textSecondary
                elide: Text.ElideRight
            }
        }
    }

    function plain(text: string): string {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }

    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: item.activated()
    }
}
