import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// The suggestions under the Explore search field: YouTube's suggestions, or
// the recent searches when there are none. The screen decides when it shows;
// the keys reach it through the field before the field's own editing.
// The linter of Qt 6.4 takes the ids of this file as unknown inside a Component or delegate.
// qmllint disable unqualified
// The popup defers its content, whose ids are this file's own.
// qmllint disable deferred-property-id
Popup {
    id: overlay
    required property Item anchor
    required property ExploreScreenState state
    signal chosen(string term)

    readonly property var rows: state.visibleSuggestions
    readonly property point origin: anchor.mapToItem(parent, 0, 60)

    objectName: "explore-suggestions"
    closePolicy: Popup.NoAutoClose
    focus: false
    x: origin.x
    y: origin.y
    width: state.overlayWidth(anchor.width)
    height: Math.min(400, implicitHeight)
    padding: 8
    visible: state.overlayShown && (rows.length > 0 || state.suggestionsLoading)

    background: Rectangle {
        radius: Theme.radius.card
        color: Theme.roles.surface2
        border.color: Theme.tone.border
        Elevation { radius: Theme.radius.card }
    }

    contentItem: ColumnLayout {
        spacing: 4
        RowLayout {
            visible: overlay.state.suggestionsLoading
            Layout.alignment: Qt.AlignHCenter
            AppBusyIndicator { width: 16; height: 16 }
            AppText { text: L10n.tr.text("common.loading") }
        }
        RowLayout {
            visible: !overlay.state.suggestionsLoading
            spacing: 6
            AppIcon { name: overlay.state.showingRecent ? "history" : "auto_awesome"; size: 16 }
            AppText {
                text: L10n.tr.text(overlay.state.showingRecent ? "youtubeSearch.recentSearches"
                                                               : "youtubeSearch.suggestions")
                textStyle: Theme.type.labelLarge
            }
        }
        ListView {
            visible: !overlay.state.suggestionsLoading
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(286, contentHeight)
            clip: true
            model: overlay.rows
            delegate: Rectangle {
                id: tile
                required property int index
                required property string modelData
                readonly property bool selected: overlay.state.selectedSuggestion === index
                objectName: "explore-suggestion-" + index
                width: ListView.view.width
                height: 40
                radius: 6
                color: selected ? Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.12)
                                : "transparent"
                Behavior on color { ColorAnimation { duration: 110 } }
                Rectangle {
                    visible: tile.selected
                    width: 2
                    height: parent.height
                    color: Theme.roles.accent
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    spacing: 10
                    AppIcon {
                        name: overlay.state.showingRecent ? "history" : "search"
                        size: 18
                        color: tile.selected ? Theme.roles.accent : Theme.roles.textSecondary
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: tile.modelData
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        weight: tile.selected ? Font.DemiBold : Font.Normal
                    }
                    AppIcon {
                        name: "north_west"
                        size: 16
                        opacity: tile.selected ? 1 : 0.5
                        color: tile.selected ? Theme.roles.accent : Theme.roles.textSecondary
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: overlay.chosen(tile.modelData)
                }
            }
        }
        RowLayout {
            visible: !overlay.state.suggestionsLoading
            spacing: 6
            AppIcon { name: "keyboard"; size: 14; color: Theme.roles.textSecondary }
            AppText {
                text: "↑↓ navigate  ↵ select  esc close"
                color: Theme.roles.textSecondary
                textStyle: Theme.type.labelSmall
            }
        }
    }
}
