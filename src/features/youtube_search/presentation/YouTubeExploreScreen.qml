import QtQuick
import QtQuick.Layouts
import Korvel.Following
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// The Explore and Following destinations: one search field over a Discover
// tab (trending videos, then a YouTube search's results beside the selected
// video's details) and a Following tab (the Following workspace, filtered by
// the same field). A brand that offers Following alone shows that tab only,
// with neither tab header nor preset chip.
// The linter of Qt 6.4 takes the ids of this file as unknown inside a Component or delegate.
// qmllint disable unqualified
Item {
    id: screen
    required property ExploreDestination destination
    // 0: Explore, 1: Following.
    property int section: 0
    readonly property ExploreScreenState state: destination.createScreen(screen, section)

    objectName: "explore-screen"

    // Trending runs yt-dlp: only a screen that can show it asks for it.
    Component.onCompleted: if (screen.state.discoverOffered) screen.destination.loadDiscovery()

    Connections {
        target: screen.state
        function onFocusFieldRequested() { field.forceActiveFocus() }
        function onUnfocusFieldRequested() { field.focus = false; screen.forceActiveFocus() }
        function onFieldTextChanged() {
            if (field.text !== screen.state.fieldText) {
                field.text = screen.state.fieldText;
                field.cursorPosition = field.text.length;
            }
        }
    }

    ColumnLayout {
        width: Math.min(parent.width, 1440)
        height: parent.height
        spacing: 0

        GridLayout {
            id: commandBar
            objectName: "explore-command-bar"
            Layout.fillWidth: true
            Layout.margins: 16
            readonly property bool oneRow: width >= 820
            columns: oneRow ? 3 : 2
            columnSpacing: 8
            rowSpacing: 12
            RowLayout {
                Layout.fillWidth: true
                Layout.columnSpan: commandBar.oneRow ? 1 : 2
                spacing: 8
                AppIconButton {
                    objectName: "explore-back"
                    visible: screen.state.resultsMode
                    // Back points the way a right-to-left page reads.
                    iconName: LayoutMirroring.enabled ? "arrow_forward" : "arrow_back"
                    text: L10n.tr.text("youtubeSearch.back")
                    onClicked: screen.state.backToDiscovery()
                }
                AppTextField {
                    id: field
                    objectName: "explore-scope-search-input"
                    Layout.fillWidth: true
                    label: L10n.tr.text(screen.state.hintKey)
                    rightPadding: 44
                    onTextChanged: screen.state.textChanged(text)
                    onAccepted: screen.state.performSearch(text)
                    onActiveFocusChanged: screen.state.focusChanged(activeFocus)
                    Keys.onPressed: event => {
                        if (screen.state.handleKey(event.key))
                            event.accepted = true;
                    }
                    AppIconButton {
                        objectName: "explore-field-trailing"
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        y: (44 - height) / 2
                        width: 32
                        height: 32
                        iconSize: 16
                        iconName: screen.state.showsClearButton ? "close" : "paste"
                        text: L10n.tr.text(screen.state.showsClearButton ? "common.clear" : "home.pasteTooltip")
                        onClicked: screen.state.showsClearButton ? screen.state.clearField()
                                                                 : screen.state.pasteFromClipboard()
                    }
                }
            }
            AppButton {
                objectName: "explore-search-submit"
                // On its own row the button takes the row's whole width.
                Layout.columnSpan: commandBar.oneRow ? 1 : 2
                Layout.fillWidth: !commandBar.oneRow
                Layout.minimumWidth: 140
                Layout.preferredHeight: 52
                iconName: "search"
                text: L10n.tr.text("youtubeSearch.search")
                onClicked: screen.state.performSearch(field.text)
            }
        }

        Item {
            visible: screen.state.showTabHeader
            Layout.fillWidth: true
            Layout.preferredHeight: visible ? 58 : 0
            Flow {
                anchors.fill: parent
                anchors.leftMargin: 16
                spacing: 8
                Repeater {
                    model: screen.state.discoverOffered
                           ? [{tab: 0, key: "followingWorkspace.discover", icon: "explore"},
                              {tab: 1, key: "navigation.following", icon: "subscriptions"}]
                           : [{tab: 1, key: "navigation.following", icon: "subscriptions"}]
                    delegate: AppButton {
                        required property var modelData
                        readonly property bool selected: screen.state.activeTabIndex === modelData.tab
                        objectName: "explore-tab-" + modelData.icon
                        width: Math.max(150, implicitWidth)
                        height: 44
                        variant: selected ? "filled" : "outlined"
                        iconName: modelData.icon
                        text: L10n.tr.text(modelData.key)
                        Accessible.role: Accessible.Button
                        Accessible.checked: selected
                        onClicked: screen.state.selectTab(modelData.tab)
                    }
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: Theme.tone.border
            }
        }

        // From 1080 px the selected result's details stand beside the list,
        // which keeps 65 parts of the width to the pane's 35, 12 px apart;
        // narrower, a press still selects but no pane shows. Anchored, not a
        // row layout: a pane that comes and goes with the width would not
        // move the list within the same layout pass.
        Item {
            id: body
            readonly property bool wide: width >= 1080
            readonly property int gap: 12
            Layout.fillWidth: true
            Layout.fillHeight: true
            Loader {
                id: content
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: detailPanel.visible ? body.width - body.gap - detailPanel.width : body.width
                readonly property string contentId: screen.state.contentId
                sourceComponent: contentId === "results" ? resultsView
                               : contentId === "discovery" ? discoveryView : followingView
                onLoaded: fade.restart()
                NumberAnimation { id: fade; target: content.item; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
            }
            ExploreDetailPanel {
                id: detailPanel
                visible: body.wide && content.contentId !== "subscriptions" && screen.destination.detailView !== "none"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: Math.floor((body.width - body.gap) * 35 / 100)
                destination: screen.destination
            }
        }
    }

    ExploreSuggestionsOverlay {
        id: overlay
        parent: screen
        anchor: field
        state: screen.state
        onChosen: term => screen.state.chooseSuggestion(term)
    }

    Component {
        id: discoveryView
        ExploreDiscoveryView {
            objectName: "discovery"
            destination: screen.destination
            screenState: screen.state
            onSearch: text => screen.state.discoverySearch(text)
        }
    }
    Component {
        id: resultsView
        ColumnLayout {
            objectName: "results"
            spacing: 0
            SearchFiltersBar {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                chips: screen.destination.filterChips
                anyActive: screen.destination.filtersActive
                onChosen: (chip, choice) => screen.destination.chooseFilter(chip, choice)
                onCleared: screen.destination.clearFilters()
            }
            ExploreResultList {
                Layout.fillWidth: true
                Layout.fillHeight: true
                destination: screen.destination
                list: "results"
                title: L10n.tr.named("youtubeSearch.resultsCount", {count: String(screen.destination.resultCount)})
                titleShown: screen.destination.resultsView !== "loading" && screen.destination.resultCount > 0
                view: screen.destination.resultsView
                errorText: screen.destination.resultsError
                emptyText: L10n.tr.text("youtubeSearch.noVideos")
                onNearEnd: screen.destination.searchNearEnd()
            }
        }
    }
    Component {
        id: followingView
        Item {
            id: followingTab
            objectName: "subscriptions"
            readonly property FollowingDestination host: screen.destination.following
            readonly property FollowingWorkspaceState workspaceState: host ? host.createWorkspace(followingTab) : null
            FollowingWorkspace {
                anchors.fill: parent
                visible: followingTab.workspaceState !== null
                state: followingTab.workspaceState
                searchQuery: screen.state.followingQuery
                onClearSearch: screen.state.clearFollowingSearch()
                onFindSource: text => screen.state.findSource(text, followingTab)
                // A source opens in the desktop browser, a web address only.
                onOpenSource: url => followingTab.host.openSource(url)
            }
        }
    }
}
