import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// The search sheet the home flow opens for a search text: YouTube, TikTok
// and Instagram tabs over one field. Every pick goes to the model; a video
// closes the sheet, a channel or creator opens its picker above it.
// The tab views reach the sheet by id.
// qmllint disable deferred-property-id unqualified
AppDialog {
    id: sheet
    required property YouTubeSearchSheetModel model

    objectName: "youtube_search_sheet_dialog"
    width: Math.min(800, (parent ? parent.width : 800) - 64)
    height: Math.min(720, (parent ? parent.height : 720) - 64)
    minimumWidth: 0
    maximumWidth: 800
    padding: 0
    topPadding: 0
    clip: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    header: null
    onOpened: {
        field.forceActiveFocus();
        sheet.model.begin();
    }
    onClosed: sheet.model.dismiss()

    Connections {
        target: sheet.model
        function onFinished() {
            sheet.close();
        }
        function onFieldTextSet(text) {
            field.text = text;
        }
    }

    readonly property list<string> hints: ["youtubeSearch.searchPlaceholder", "youtubeSearch.searchTikTokPlaceholder",
                                  "youtubeSearch.searchInstagramPlaceholder"]

    component CentredMessage: Column {
        property string iconName
        property string message
        property string buttonText
        property string buttonName
        property bool filled: false
        signal pressed
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        spacing: 12
        Accessible.role: Accessible.AlertMessage
        Accessible.name: message
        AppIcon {
            visible: parent.iconName.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            name: parent.iconName
            size: 40
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: parent.message
            textStyle: Theme.type.bodyLarge
            color: Theme.roles.textSecondary
        }
        AppButton {
            visible: parent.buttonText.length > 0
            objectName: parent.buttonName
            anchors.horizontalCenter: parent.horizontalCenter
            variant: parent.filled ? "filled" : "outlined"
            iconName: "refresh"
            text: parent.buttonText
            onClicked: parent.pressed()
        }
    }

    component TermChip: AppChip {
        checkable: false
        property string term
        text: term
        onClicked: sheet.model.chooseTerm(term)
    }

    contentItem: ColumnLayout {
        objectName: "youtube-search-sheet"
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.leftMargin: 20
            Layout.rightMargin: 8
            spacing: 10
            AppIcon { name: "search"; size: 22 }
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text(sheet.model.followingMode ? "followingWorkspace.findSource" : "youtubeSearch.search")
                textStyle: Theme.type.titleMedium
                elide: Text.ElideRight
            }
            AppIconButton {
                id: closeButton
                objectName: "youtube-search-close"
                iconName: "close"
                text: L10n.tr.text("common.close")
                AppToolTip { visible: closeButton.hovered; text: closeButton.text }
                onClicked: sheet.model.dismiss()
            }
        }

        Row {
            id: tabs
            objectName: "search-platform-tabs"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 8
            spacing: 8
            readonly property list<string> names: ["youtube", "tiktok", "instagram"]
            Repeater {
                model: 3
                delegate: AppButton {
                    required property int index
                    objectName: "search-platform-" + tabs.names[index]
                    width: (tabs.width - 16) / 3
                    variant: sheet.model.platform === index ? "filled" : "outlined"
                    iconName: tabs.names[index]
                    text: L10n.tr.text("platforms." + tabs.names[index])
                    Accessible.selected: sheet.model.platform === index
                    onClicked: {
                        sheet.model.selectPlatform(index);
                        field.forceActiveFocus();
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 8
            AppTextField {
                id: field
                objectName: "youtube-search-field"
                Layout.fillWidth: true
                text: sheet.model.initialText
                placeholderText: L10n.tr.text(sheet.model.followingMode && sheet.model.platform === 0
                                              ? "youtubeSearch.searchChannelsPlaceholder"
                                              : sheet.hints[sheet.model.platform])
                rightPadding: clearButton.visible ? clearButton.width + 8 : 12
                onTextEdited: sheet.model.textEdited(text)
                onAccepted: sheet.model.search()
                Component.onCompleted: cursorPosition = text.length
                AppIconButton {
                    id: clearButton
                    visible: field.text.length > 0
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "close"
                    iconSize: 16
                    text: L10n.tr.text("home.clear")
                    AppToolTip { visible: clearButton.hovered; text: clearButton.text }
                    onClicked: {
                        field.clear();
                        sheet.model.textEdited("");
                        field.forceActiveFocus();
                    }
                }
            }
            AppButton {
                objectName: "youtube-search-submit"
                enabled: !sheet.model.searching && field.text.trim().length > 0
                iconName: sheet.model.searching ? "" : "search"
                text: L10n.tr.text("youtubeSearch.search")
                onClicked: sheet.model.search()
                AppBusyIndicator {
                    visible: sheet.model.searching
                    width: 16
                    height: 16
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.tone.border
        }

        StackLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            currentIndex: sheet.model.platform

            // YouTube
            Item {
                id: youtubeArea
                readonly property string view: sheet.model.youtubeView

                Column {
                    objectName: sheet.model.suggestionsLoading ? "youtube-autocomplete-loading"
                                                               : "youtube-autocomplete-surface"
                    visible: youtubeArea.view === "autocomplete"
                    anchors.top: parent.top
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.topMargin: 8
                    width: Math.min(parent.width - 32, 720)
                    spacing: 2
                    Row {
                        spacing: 8
                        height: 32
                        AppBusyIndicator {
                            visible: sheet.model.suggestionsLoading
                            width: 16
                            height: 16
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppIcon {
                            visible: !sheet.model.suggestionsLoading
                            name: "search"
                            size: 16
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        AppText {
                            anchors.verticalCenter: parent.verticalCenter
                            text: L10n.tr.text(sheet.model.suggestionsLoading ? "common.loading"
                                                                                : "youtubeSearch.suggestions")
                            textStyle: Theme.type.labelLarge
                        }
                    }
                    Repeater {
                        model: sheet.model.suggestionsLoading ? [] : sheet.model.suggestions
                        delegate: Rectangle {
                            id: suggestion
                            required property string modelData
                            width: parent.width
                            height: 40
                            radius: Theme.radius.card
                            color: pointer.hovered ? Theme.roles.surface2 : "transparent"
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData
                            HoverHandler { id: pointer; cursorShape: Qt.PointingHandCursor }
                            TapHandler { onTapped: sheet.model.chooseTerm(suggestion.modelData) }
                            RowLayout {
                                anchors.fill: parent
                                anchors.leftMargin: 12
                                anchors.rightMargin: 12
                                spacing: 10
                                AppIcon { name: "search"; size: 16 }
                                AppText {
                                    Layout.fillWidth: true
                                    text: suggestion.modelData
                                    elide: Text.ElideRight
                                    font.bold: pointer.hovered
                                    textFormat: Text.PlainText
                                }
                                AppIcon { name: "north_west"; size: 16 }
                            }
                        }
                    }
                }

                YouTubeSearchSkeleton {
                    objectName: "youtube-search-results-loading"
                    visible: youtubeArea.view === "loading"
                    anchors.fill: parent
                    itemCount: 8
                    Accessible.role: Accessible.AlertMessage
                    Accessible.name: L10n.tr.text("common.loading")
                }

                Item {
                    objectName: "youtube-search-results-error"
                    visible: youtubeArea.view === "error"
                    anchors.fill: parent
                    CentredMessage {
                        iconName: "error_outline"
                        message: L10n.tr.text("youtubeSearch.searchFailed")
                        buttonText: L10n.tr.text("downloads.retry")
                        buttonName: "youtube-search-results-retry"
                        filled: true
                        onPressed: sheet.model.search()
                    }
                }

                Item {
                    objectName: "youtube-search-results-empty"
                    visible: youtubeArea.view === "empty"
                    anchors.fill: parent
                    CentredMessage {
                        objectName: sheet.model.followingMode ? "youtube-following-no-results" : ""
                        iconName: "search_off"
                        message: sheet.model.followingMode
                                 ? L10n.tr.named("subscriptions.noMatch", {query: field.text.trim()})
                                 : L10n.tr.text("youtubeSearch.noVideos") + "\n" + L10n.tr.text("youtubeSearch.searchTip")
                    }
                }

                Flickable {
                    objectName: "youtube-search-start"
                    visible: youtubeArea.view === "start"
                    anchors.fill: parent
                    contentHeight: start.implicitHeight + 48
                    clip: true
                    ScrollBar.vertical: AppScrollBar {}
                    AppBusyIndicator {
                        visible: sheet.model.recentLoading
                        anchors.centerIn: parent
                        width: 28
                        height: 28
                    }
                    Column {
                        id: start
                        visible: !sheet.model.recentLoading
                        x: 24
                        y: 24
                        width: parent.width - 48
                        spacing: 12
                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: sheet.model.followingMode ? "people" : "history"
                            size: 40
                        }
                        AppText {
                            objectName: sheet.model.followingMode ? "youtube-following-empty-title" : ""
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: L10n.tr.text(sheet.model.followingMode ? "subscriptions.findChannels"
                                                                         : "youtubeSearch.searchTitle")
                            textStyle: Theme.type.titleMedium
                        }
                        AppText {
                            visible: !sheet.model.followingMode
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: L10n.tr.text("youtubeSearch.searchHint")
                            color: Theme.roles.textSecondary
                        }
                        RowLayout {
                            visible: sheet.model.recentTerms.length > 0
                            width: parent.width
                            AppText {
                                Layout.fillWidth: true
                                text: L10n.tr.text("youtubeSearch.recentSearches")
                                textStyle: Theme.type.labelLarge
                            }
                            AppButton {
                                objectName: "youtube-search-clear-recent"
                                variant: "text"
                                iconName: "delete"
                                text: L10n.tr.text("common.clearAll")
                                onClicked: sheet.model.clearRecents()
                            }
                        }
                        Flow {
                            visible: sheet.model.recentTerms.length > 0
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: sheet.model.recentTerms
                                delegate: Row {
                                    id: recent
                                    required property string modelData
                                    spacing: 0
                                    TermChip { term: recent.modelData }
                                    AppIconButton {
                                        iconName: "close"
                                        iconSize: 14
                                        width: 28
                                        height: 32
                                        text: L10n.tr.text("common.clear")
                                        onClicked: sheet.model.removeRecent(recent.modelData)
                                    }
                                }
                            }
                        }
                        Rectangle {
                            visible: sheet.model.recentTerms.length > 0
                            width: parent.width
                            height: 1
                            color: Theme.tone.border
                        }
                        AppText {
                            visible: !sheet.model.followingMode
                            // As wide as the column, so the heading starts where the language reads from.
                            width: parent.width
                            text: L10n.tr.text(sheet.model.recentTerms.length > 0 ? "youtubeSearch.suggestions"
                                                                                  : "youtubeSearch.popularSearches")
                            textStyle: Theme.type.labelLarge
                        }
                        Flow {
                            visible: !sheet.model.followingMode
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: ["youtubeSearch.suggestionMusic", "youtubeSearch.suggestionTutorials",
                                        "youtubeSearch.suggestionGaming", "youtubeSearch.suggestionNews"]
                                delegate: TermChip {
                                    required property string modelData
                                    term: L10n.tr.text(modelData)
                                }
                            }
                        }
                    }
                }

                ListView {
                    id: results
                    objectName: "youtube-search-results-list"
                    visible: youtubeArea.view === "list"
                    anchors.fill: parent
                    clip: true
                    model: sheet.model.results
                    cacheBuffer: 400
                    // A row scrolled out is kept and given the next row to
                    // show: its thumbnail drops the last row's picture at once.
                    reuseItems: true
                    ScrollBar.vertical: AppScrollBar {}
                    delegate: SearchSheetResultRow {
                        id: resultRow
                        width: results.width
                        trailing: sheet.model.followingMode ? resultFollow : null
                        Component {
                            id: resultFollow
                            SearchSheetFollowButton {
                                facts: (sheet.model.followRevision, sheet.model.followButton(0, resultRow.index))
                                onFollow: sheet.model.follow(0, resultRow.index)
                            }
                        }
                        onPicked: index => sheet.model.pickResult(index)
                        onDownloadAction: (index, action) => sheet.model.downloadAction(index, action, sheet.contentItem)
                    }
                    footer: Item {
                        width: results.width
                        height: sheet.model.loadingMore ? more.implicitHeight
                                                        : sheet.model.moreFailed ? 64 : 0
                        YouTubeSearchSkeleton {
                            id: more
                            objectName: "youtube_sheet_loading_more"
                            visible: sheet.model.loadingMore
                            width: parent.width
                            inline: true
                            itemCount: 3
                        }
                        AppButton {
                            visible: sheet.model.moreFailed
                            anchors.centerIn: parent
                            variant: "outlined"
                            iconName: "refresh"
                            text: L10n.tr.text("downloads.retry")
                            onClicked: sheet.model.retryMore()
                        }
                    }
                    onContentYChanged: {
                        if (visible && Math.max(0, contentHeight - height - contentY + originY) <= 600)
                            sheet.model.nearEnd();
                    }
                }
            }

            // TikTok
            Item {
                id: tiktokArea
                readonly property string view: sheet.model.tiktokView
                AppBusyIndicator {
                    objectName: "tiktok-author-search-loading"
                    visible: parent.view === "loading"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                }
                Item {
                    objectName: "tiktok-author-search-error"
                    visible: parent.view === "error"
                    anchors.fill: parent
                    CentredMessage {
                        iconName: "search_off"
                        message: L10n.tr.text("youtubeSearch.searchFailed")
                        buttonText: L10n.tr.text("common.retry")
                        buttonName: "tiktok-author-search-retry"
                        onPressed: sheet.model.search()
                    }
                }
                Item {
                    objectName: "tiktok-author-search-empty"
                    visible: parent.view === "empty" || parent.view === "idle"
                    anchors.fill: parent
                    CentredMessage {
                        message: tiktokArea.view === "empty"
                                 ? L10n.tr.text("youtubeSearch.searchTip")
                                 : L10n.tr.text("youtubeSearch.search") + " " + L10n.tr.text("platforms.tiktok")
                    }
                }
                ListView {
                    id: creators
                    objectName: "tiktok-author-search-results"
                    visible: parent.view === "list"
                    anchors.fill: parent
                    clip: true
                    model: sheet.model.tiktokAuthors
                    ScrollBar.vertical: AppScrollBar {}
                    delegate: SearchSheetCreatorRow {
                        id: creatorRow
                        width: creators.width
                        placeholderIcon: "tiktok"
                        trailing: sheet.model.followingMode ? creatorFollow : null
                        Component {
                            id: creatorFollow
                            SearchSheetFollowButton {
                                facts: (sheet.model.followRevision, sheet.model.followButton(1, creatorRow.index))
                                onFollow: sheet.model.follow(1, creatorRow.index)
                            }
                        }
                        onPicked: index => sheet.model.pickTikTok(index)
                    }
                    footer: Item {
                        width: creators.width
                        height: sheet.model.tiktokLoadingMore || sheet.model.tiktokMoreFailed ? 56 : 0
                        AppBusyIndicator {
                            visible: sheet.model.tiktokLoadingMore
                            anchors.centerIn: parent
                            width: 22
                            height: 22
                        }
                        AppButton {
                            visible: sheet.model.tiktokMoreFailed
                            anchors.centerIn: parent
                            variant: "outlined"
                            iconName: "refresh"
                            text: L10n.tr.text("common.retry")
                            onClicked: sheet.model.retryTikTokMore()
                        }
                    }
                    onContentYChanged: {
                        if (visible && Math.max(0, contentHeight - height - contentY + originY) <= 500)
                            sheet.model.tiktokNearEnd();
                    }
                }
            }

            // Instagram
            Item {
                readonly property string view: sheet.model.instagramView
                AppBusyIndicator {
                    objectName: "instagram-author-search-loading"
                    visible: parent.view === "loading"
                    anchors.centerIn: parent
                    width: 28
                    height: 28
                }
                Item {
                    objectName: "instagram-author-search-error"
                    visible: parent.view === "error"
                    anchors.fill: parent
                    CentredMessage {
                        iconName: "search_off"
                        message: L10n.tr.text("youtubeSearch.searchFailed")
                        buttonText: L10n.tr.text("common.retry")
                        buttonName: "instagram-author-search-retry"
                        onPressed: sheet.model.search()
                    }
                }
                Item {
                    objectName: "instagram-author-search-empty"
                    visible: parent.view === "empty" || parent.view === "idle"
                    anchors.fill: parent
                    CentredMessage { message: L10n.tr.text("youtubeSearch.searchInstagramPlaceholder") }
                }
                ListView {
                    id: profiles
                    objectName: "instagram-author-search-results"
                    visible: parent.view === "list"
                    anchors.fill: parent
                    clip: true
                    model: sheet.model.instagramAuthors
                    delegate: SearchSheetCreatorRow {
                        id: profileRow
                        width: profiles.width
                        placeholderIcon: "instagram"
                        trailing: sheet.model.followingMode ? profileFollow : null
                        Component {
                            id: profileFollow
                            SearchSheetFollowButton {
                                facts: (sheet.model.followRevision, sheet.model.followButton(2, profileRow.index))
                                onFollow: sheet.model.follow(2, profileRow.index)
                            }
                        }
                        onPicked: index => sheet.model.pickInstagram(index)
                    }
                }
            }
        }
    }
}
