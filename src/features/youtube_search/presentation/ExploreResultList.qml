import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// One list of the Explore screen (the trending videos or a search's
// results): a title, then the rows, a skeleton while loading, an error box
// or an empty note. A row's press selects it; its button downloads it.
// The linter of Qt 6.4 takes the ids of this file as unknown inside a Component or delegate.
// qmllint disable unqualified
Item {
    id: list
    required property ExploreDestination destination
    // "trending" or "results".
    required property string list
    property string title
    // A hidden title keeps its line, so the rows do not move under it.
    property bool titleShown: true
    // "loading", "list", "empty" or "error".
    property string view
    property string errorText
    property string emptyText: L10n.tr.text("home.noResultsTitle")
    // A shown list reloads: a thin line runs under the title.
    property bool refreshing: false
    signal retry()
    signal nearEnd()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        AppText {
            objectName: "explore-list-title"
            text: list.title
            textStyle: Theme.type.titleMedium
            opacity: list.titleShown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
        AppProgressBar {
            objectName: "explore-list-refreshing"
            visible: list.refreshing && list.view === "list"
            Layout.fillWidth: true
            indeterminate: true
        }
        // A list of its own, in the rows' place: it has no height of its own.
        YouTubeSearchSkeleton {
            objectName: "explore-skeleton-" + list.list
            visible: list.view === "loading"
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
        ColumnLayout {
            objectName: "explore-list-error"
            visible: list.view === "error"
            Layout.fillWidth: true
            spacing: 8
            AppText {
                Layout.fillWidth: true
                text: list.errorText
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                color: Theme.roles.danger
            }
            AppButton {
                variant: "outlined"
                iconName: "refresh"
                text: L10n.tr.text("common.retry")
                onClicked: list.retry()
            }
        }
        AppText {
            objectName: "explore-list-empty"
            visible: list.view === "empty"
            text: list.emptyText
            color: Theme.roles.textSecondary
        }
        // The notes and boxes above stand at the top of an empty list's place.
        Item {
            visible: list.view !== "list" && list.view !== "loading"
            Layout.fillHeight: true
        }
        ListView {
            id: rows
            objectName: "explore-list-" + list.list
            visible: list.view === "list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 4
            model: list.list === "trending" ? list.destination.trending : list.destination.results
            ScrollBar.vertical: AppScrollBar {}
            // A short list that fills no view asks for more too.
            onContentHeightChanged: if (contentHeight - contentY - height < 600) list.nearEnd()
            onContentYChanged: if (contentHeight - contentY - height < 600) list.nearEnd()
            // A channel is a channel card with its follow; a video a result row with its download.
            delegate: Item {
                id: entry
                required property int index
                required property string key
                required property string resultId
                required property string title
                required property string channel
                required property string meta
                required property string duration
                required property string thumbnail
                required property bool isChannel
                required property string actions
                required property string downloadText
                required property real downloadProgress
                required property string downloadedHint
                required property string identity
                required property string description
                required property string url
                width: rows.width
                height: shown.implicitHeight
                Loader {
                    id: shown
                    width: parent.width
                    sourceComponent: entry.isChannel ? channelCard : videoRow
                }
                Component {
                    id: channelCard
                    ChannelResultCard {
                        id: card
                        key: entry.key
                        title: entry.title
                        identity: entry.identity
                        description: entry.description
                        thumbnail: entry.thumbnail
                        selected: list.destination.selectedUrl === entry.url
                        followed: list.destination.followRevision >= 0
                                  && list.destination.channelFollowed(list.list, entry.index)
                        busy: list.destination.followBusy
                        onPicked: list.destination.select(list.list, entry.index)
                        onFollow: list.destination.followChannel(list.list, entry.index, card)
                    }
                }
                Component {
                    id: videoRow
                    SearchSheetResultRow {
                        id: row
                        index: entry.index
                        key: entry.key
                        resultId: entry.resultId
                        title: entry.title
                        channel: entry.channel
                        meta: entry.meta
                        duration: entry.duration
                        thumbnail: entry.thumbnail
                        isChannel: false
                        selected: list.destination.selectedUrl === entry.url
                        actions: entry.actions
                        downloadText: entry.downloadText
                        downloadProgress: entry.downloadProgress
                        downloadedHint: entry.downloadedHint
                        trailing: downloadButton
                        Component {
                            id: downloadButton
                            AppButton {
                                objectName: "explore-download-" + row.resultId
                                enabled: !list.destination.downloadBusy
                                variant: "outlined"
                                iconName: "download"
                                text: L10n.tr.text("youtubeSearch.download")
                                onClicked: list.destination.download(list.list, row.index)
                            }
                        }
                        // A discovery row previews its video; a result is selected for its details.
                        onPicked: index => list.list === "trending" ? list.destination.preview(list.list, index, row)
                                                                    : list.destination.select(list.list, index)
                    }
                }
            }
        }
    }
}
