import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// The discovery page: the category chips, the recent searches, then one
// video section (the day's mixed feed or trending, or the chosen category's
// videos), or the popular topics when nothing can be listed. A topic or a
// recent search goes back to the screen as a search.
// The linter of Qt 6.4 takes the ids of this file as unknown inside a delegate.
// qmllint disable unqualified
ColumnLayout {
    id: discovery
    required property ExploreDestination destination
    required property ExploreScreenState screenState
    signal search(string text)

    spacing: 0

    Flow {
        objectName: "explore-categories"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        spacing: 8
        Repeater {
            model: discovery.destination.categories
            delegate: AppChip {
                required property var modelData
                objectName: "explore-category-" + modelData.label
                text: L10n.tr.text(modelData.key)
                checked: modelData.selected
                onClicked: discovery.destination.chooseCategory(modelData.label)
            }
        }
    }
    ColumnLayout {
        objectName: "explore-recent"
        visible: discovery.screenState.recentChips.length > 0
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 12
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon {
                name: "history"
                size: 18
            }
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("youtubeSearch.recentSearches")
                textStyle: Theme.type.titleSmall
            }
            AppButton {
                objectName: "explore-recent-clear"
                variant: "text"
                iconName: "delete_sweep"
                text: L10n.tr.text("common.clear")
                onClicked: discovery.screenState.clearRecentSearches()
            }
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: discovery.screenState.recentChips
                delegate: AppChip {
                    id: recentChip
                    required property string modelData
                    required property int index
                    objectName: "explore-recent-" + index
                    checkable: false
                    rightPadding: 40
                    text: modelData
                    leading: AppIcon {
                        name: "search"
                        size: 16
                    }
                    onClicked: discovery.search(modelData)
                    AppIconButton {
                        objectName: "explore-recent-remove-" + recentChip.index
                        anchors.right: parent.right
                        anchors.rightMargin: 4
                        anchors.verticalCenter: parent.verticalCenter
                        width: 28
                        height: 28
                        iconSize: 14
                        iconName: "close"
                        text: L10n.tr.text("common.delete")
                        onClicked: discovery.screenState.removeRecentSearch(recentChip.modelData)
                    }
                }
            }
        }
    }
    ExploreResultList {
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: discovery.destination.discoveryView !== "topics"
        destination: discovery.destination
        list: "trending"
        title: discovery.destination.discoveryTitleIsKey ? L10n.tr.text(discovery.destination.discoveryTitle)
                                                         : discovery.destination.discoveryTitle
        refreshing: discovery.destination.discoveryRefreshing
        view: discovery.destination.discoveryView === "noVideos" ? "empty" : discovery.destination.discoveryView
        emptyText: L10n.tr.text("youtubeSearch.noVideos")
        errorText: L10n.tr.text("common.error")
        onRetry: discovery.destination.retryDiscovery()
    }
    ColumnLayout {
        objectName: "explore-topics"
        visible: discovery.destination.discoveryView === "topics"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.margins: 16
        spacing: 12
        AppText {
            text: L10n.tr.text("youtubeSearch.popularSearches")
            textStyle: Theme.type.titleMedium
        }
        Flow {
            Layout.fillWidth: true
            spacing: 8
            Repeater {
                model: discovery.destination.topics
                delegate: AppChip {
                    required property var modelData
                    objectName: "explore-topic-" + index
                    required property int index
                    checkable: false
                    text: L10n.tr.text(modelData.key)
                    onClicked: discovery.search(modelData.query)
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
