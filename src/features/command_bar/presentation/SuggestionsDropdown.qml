import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// Online suggestions or matching recent searches under the URL field.
T.Popup {
    id: popup
    margins: Theme.popupMargin
    required property CommandBarHeaderModel model
    required property Item anchorItem
    property real textScale: 1
    readonly property list<commandBarSuggestion> rows: model.suggestionRows

    objectName: "home-search-suggestions-surface"
    parent: anchorItem
    x: 0
    y: anchorItem.height + 6
    width: anchorItem.width > 0 ? anchorItem.width : 520
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    height: Math.min(360, implicitHeight)
    padding: 6
    // The field keeps focus; the popup only shows.
    focus: false
    closePolicy: T.Popup.NoAutoClose
    visible: model.suggestionsShown && (rows.length > 0 || model.suggestionsLoading)

    background: Rectangle {
        radius: Theme.radius.card
        color: Theme.roles.surface2
        border.width: 1
        border.color: Theme.tone.border
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: Theme.dark ? 8 : 4
            anchors.bottomMargin: Theme.dark ? -10 : -6
            z: -1
            radius: parent.radius
            color: Qt.rgba(0, 0, 0, Theme.dark ? 0.45 : 0.18)
        }
    }

    contentItem: Item {
        implicitHeight: popup.rows.length === 0 ? loadingRow.height : header.height + rowColumn.height

        Row {
            id: loadingRow
            objectName: "home-search-suggestions-loading"
            visible: popup.rows.length === 0
            height: 40
            spacing: 10
            leftPadding: 10
            Accessible.role: Accessible.StaticText
            Accessible.name: L10n.tr.text("common.loading")
            AppBusyIndicator {
                objectName: "home-search-suggestions-progress"
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.text("common.loading")
                color: Theme.roles.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 13 * popup.textScale
            }
        }

        Row {
            id: header
            objectName: "home-search-suggestions-header"
            visible: popup.rows.length > 0
            readonly property bool recent: popup.rows.length > 0 && popup.rows[0].recent
            height: visible ? 30 * popup.textScale : 0
            spacing: 8
            leftPadding: 10
            CommandBarIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: header.recent ? "history" : "search"
                size: 14 * popup.textScale
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: L10n.tr.text(header.recent ? "youtubeSearch.recentSearches" : "youtubeSearch.suggestions")
                color: Theme.roles.textSecondary
                font.family: Theme.fontFamily
                font.pixelSize: 12 * popup.textScale
                font.weight: Font.DemiBold
            }
        }

        Flickable {
            id: list
            y: header.height
            width: parent.width
            height: parent.height - header.height
            clip: true
            contentHeight: rowColumn.height
            interactive: contentHeight > height
            Column {
                id: rowColumn
                width: list.width
                Repeater {
            model: popup.rows
            delegate: Rectangle {
                id: row
                required property commandBarSuggestion modelData
                required property int index
                readonly property bool highlighted: index === popup.model.highlightedSuggestion
                objectName: "home-search-suggestion-" + index
                width: rowColumn.width
                height: 40 * popup.textScale
                radius: Theme.radius.input
                color: highlighted ? Theme.withAlpha(Theme.roles.accent, 0.12) : "transparent"
                Behavior on color { enabled: !Theme.animationsDisabled; ColorAnimation { duration: 110 } }
                Rectangle {
                    visible: row.highlighted
                    width: 2
                    height: parent.height
                    color: Theme.roles.accent
                }
                CommandBarIcon {
                    id: rowIcon
                    x: 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: row.modelData.recent ? "history" : "search"
                    size: 16 * popup.textScale
                }
                Text {
                    x: rowIcon.x + rowIcon.width + 10
                    width: parent.width - x - 36
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.modelData.text
                    elide: Text.ElideRight
                    color: Theme.roles.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14 * popup.textScale
                    font.weight: row.highlighted ? Font.DemiBold : Font.Normal
                }
                CommandBarIcon {
                    x: parent.width - width - 12
                    anchors.verticalCenter: parent.verticalCenter
                    name: "north_west"
                    size: 14 * popup.textScale
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onEntered: popup.model.highlightSuggestion(row.index)
                    onClicked: popup.model.selectSuggestion(row.modelData.text)
                }
            }
                }
            }
        }
    }
}
