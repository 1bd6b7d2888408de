import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Following
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The Following workspace: a toolbar over the sources pane and the feed of
// their uploads. Its host gives the search text that filters the feed and
// answers the four requests: empty that text, find a source, open one, and
// the state's own downloads through the host's intake.
// The panes and dialogs reach the workspace by id.
// qmllint disable unqualified
Item {
    id: workspace
    required property FollowingWorkspaceState state
    property string searchQuery
    signal clearSearch()
    signal findSource(string text)
    signal openSource(string url)

    objectName: "following-workspace"
    Binding { target: workspace.state; property: "searchQuery"; value: workspace.searchQuery }

    Connections {
        target: workspace.state
        function onClearSearchRequested() { workspace.clearSearch() }
        function onOpenSourceRequested(url) { workspace.openSource(url) }
    }

    readonly property var scheduleKeys: ["followingWorkspace.scheduleHourly", "followingWorkspace.schedule3Hours",
        "followingWorkspace.schedule6Hours", "followingWorkspace.schedule12Hours", "followingWorkspace.scheduleDaily",
        "followingWorkspace.schedule3Days", "followingWorkspace.scheduleManual"]

    component PaneHeader: Item {
        property alias title: titleText.text
        default property alias trailing: trailingRow.data
        implicitHeight: 58
        AppText {
            id: titleText
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: trailingRow.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            textFormat: Text.PlainText
            elide: Text.ElideRight
            textStyle: Theme.type.titleMedium
            weight: Font.DemiBold
            color: Theme.roles.text
        }
        Row {
            id: trailingRow
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
        }
    }
    component Divider: Rectangle {
        color: Theme.roles.border
        implicitHeight: 1
        implicitWidth: 1
    }
    component CentredText: AppText {
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 420)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.roles.textSecondary
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Toolbar.
        Item {
            Layout.fillWidth: true
            implicitHeight: 64
            AppButton {
                objectName: "explore_find_channels_action"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                iconName: "add"
                text: L10n.tr.text("followingWorkspace.followSource")
                onClicked: workspace.findSource("")
            }
            Row {
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Item {
                    width: 40
                    height: 40
                    AppBusyIndicator { visible: workspace.state.checkingAll; anchors.centerIn: parent; width: 18; height: 18 }
                    AppIconButton {
                        id: checkButton
                        objectName: "following-check-now"
                        visible: !workspace.state.checkingAll
                        anchors.fill: parent
                        iconName: "refresh"
                        Accessible.name: L10n.tr.text("followingWorkspace.checkNow")
                        AppToolTip { visible: checkButton.hovered; text: L10n.tr.text("followingWorkspace.checkNow") }
                        onClicked: workspace.state.checkNow()
                    }
                }
                FocusWithinRing {
                    width: schedulePicker.width
                    height: schedulePicker.height
                    FollowingComboBox {
                        id: schedulePicker
                        objectName: "following-schedule"
                        model: workspace.scheduleKeys.map(key => L10n.tr.text(key))
                        currentIndex: workspace.state.schedule
                        onActivated: index => workspace.state.setSchedule(index)
                    }
                }
            }
        }
        Divider { Layout.fillWidth: true }

        // Body.
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true

            Column {
                visible: workspace.state.body === "sourcesFailed" || workspace.state.body === "feedFailed"
                anchors.centerIn: parent
                AppButton {
                    objectName: "following-try-again"
                    variant: "text"
                    iconName: "refresh"
                    text: L10n.tr.text("followingWorkspace.tryAgain")
                    onClicked: workspace.state.retryLoad()
                }
            }
            AppBusyIndicator {
                visible: workspace.state.body === "loading"
                anchors.centerIn: parent
                width: 32
                height: 32
            }
            CentredText {
                objectName: "following-no-sources"
                visible: workspace.state.body === "empty"
                text: L10n.tr.text("followingWorkspace.noFollowedSources")
            }

            Row {
                visible: workspace.state.body === "workspace"
                anchors.fill: parent

                // Sources pane.
                Column {
                    id: sourcesPane
                    width: body.width >= 1120 ? 340 : 300
                    height: parent.height
                    PaneHeader {
                        width: parent.width
                        title: L10n.tr.text("followingWorkspace.sources")
                        AppButton {
                            objectName: "following-all-sources"
                            variant: "text"
                            text: L10n.tr.text("followingWorkspace.all")
                            fillColor: workspace.state.allSources ? Qt.alpha(Theme.roles.accent, 0.12) : "transparent"
                            foreground: workspace.state.allSources ? Theme.roles.accent : Theme.roles.textSecondary
                            onClicked: workspace.state.selectSource(-1)
                        }
                        AppIconButton {
                            id: sortButton
                            iconName: "format_list_bulleted"
                            Accessible.name: L10n.tr.text("followingWorkspace.sortSources")
                            AppToolTip { visible: sortButton.hovered; text: L10n.tr.text("followingWorkspace.sortSources") }
                            onClicked: sortMenu.popup(sortButton, 0, sortButton.height)
                            AppMenu {
                                id: sortMenu
                                Repeater {
                                    model: ["home.recentActivity", "followingWorkspace.sourceName",
                                            "followingWorkspace.recentlyFollowed"]
                                    delegate: AppMenuItem {
                                        required property int index
                                        required property string modelData
                                        checkable: true
                                        checked: workspace.state.sort === index
                                        text: L10n.tr.text(modelData)
                                        onTriggered: workspace.state.sort = index
                                    }
                                }
                            }
                        }
                    }
                    AppTextField {
                        id: sourceFilter
                        objectName: "following-source-filter"
                        x: 12
                        width: parent.width - 24
                        label: L10n.tr.text("followingWorkspace.filterSources")
                        onTextChanged: workspace.state.sourceFilter = text
                        AppIconButton {
                            visible: sourceFilter.text.length > 0
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            iconName: "close"
                            Accessible.name: L10n.tr.text("followingWorkspace.clearFilter")
                            onClicked: sourceFilter.clear()
                        }
                    }
                    Item {
                        width: parent.width
                        height: parent.height - 58 - sourceFilter.height
                        ListView {
                            id: sourceList
                            objectName: "following-source-list"
                            anchors.fill: parent
                            anchors.topMargin: 8
                            clip: true
                            reuseItems: true
                            model: workspace.state.sources
                            ScrollBar.vertical: AppScrollBar {}
                            delegate: FollowingSourceRow {
                                width: sourceList.width
                                onPicked: id => workspace.state.selectSource(id)
                                onAction: (id, action) => workspace.sourceAction(id, action)
                            }
                        }
                        CentredText {
                            visible: sourceList.count === 0
                            text: L10n.tr.text("followingWorkspace.noSourcesMatch")
                        }
                    }
                }
                Divider { width: 1; height: parent.height }

                // Feed pane.
                FollowingFeedPane {
                    width: parent.width - sourcesPane.width - 1
                    height: parent.height
                    state: workspace.state
                    onDownloadUnread: unreadDialog.ask()
                    onDownloadRecent: recentDialog.open()
                }
            }
        }
    }

    function sourceAction(id, action) {
        // FollowedSourceAction: open, reconnect, retry, pause, watchSettings, unfollow.
        if (action === 4) {
            watchDialog.model = workspace.state.openWatchSettings(id)
            if (watchDialog.model)
                watchDialog.open()
        } else if (action === 5) {
            unfollowDialog.sourceId = id
            unfollowDialog.message = L10n.tr.named("followingWorkspace.unfollowBody", {name: workspace.state.sourceName(id)})
            unfollowDialog.open()
        } else {
            workspace.state.sourceAction(id, action)
        }
    }

    AppConfirmDialog {
        id: unfollowDialog
        objectName: "following-unfollow-dialog"
        property var sourceId: -1
        title: L10n.tr.text("followingWorkspace.unfollowTitle")
        confirmLabel: L10n.tr.text("followingWorkspace.unfollow")
        onAnswered: yes => { if (yes) workspace.state.unfollow(sourceId) }
    }
    FollowingUnreadDialog { id: unreadDialog; state: workspace.state }
    FollowingWatchSettingsDialog { id: watchDialog }
    FollowingRecentDialog { id: recentDialog; state: workspace.state }
}
