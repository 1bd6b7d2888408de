import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// The discovery page: the category chips, then one video section (the
// day's mixed feed or trending, or the chosen category's videos), or the
// popular topics when nothing can be listed. A topic goes back to the
// screen as a search.
// The linter of Qt 6.4 takes the ids of this file as unknown inside a delegate.
// qmllint disable unqualified
ColumnLayout {
    id: discovery
    required property ExploreDestination destination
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
