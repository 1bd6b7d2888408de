import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Assistant
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Past sessions: search, status chips, date groups, and the selected one's reading pane.
Item {
    id: panel
    objectName: "assistant-history"
    // The delegates and inline components below read this view by id.
    // qmllint disable unqualified
    required property AssistantHistoryModel model
    required property AssistantState state
    readonly property AssistantSessionLoader selected: model.selected
    signal continueChat(string id)

    Rectangle {
        anchors.fill: parent
        color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.margins: 16
                spacing: 8
                TextField {
                    id: search
                    objectName: "assistant-history-search"
                    Layout.preferredWidth: 220
                    Layout.preferredHeight: 34
                    leftPadding: 32
                    placeholderText: L10n.tr.text("assistant.searchHistory")
                    placeholderTextColor: Theme.roles.textMuted
                    color: Theme.roles.text
                    selectByMouse: true
                    // The kept search shows in the field, so the list never filters by a hidden text.
                    text: panel.state.searchQuery
                    onTextEdited: panel.state.searchQuery = text
                    background: Rectangle {
                        radius: Theme.radius.input
                        color: Theme.roles.surface2
                        border.width: 1
                        border.color: search.activeFocus ? Theme.roles.accent : Theme.roles.border
                    }
                    AppIcon {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: "search"
                        size: 16
                        color: Theme.roles.textMuted
                    }
                }
                FilterChip {
                    objectName: "assistant-filter-all"
                    label: L10n.tr.text("assistant.filterAll")
                    value: AssistantState.HistoryFilter.All
                }
                FilterChip {
                    objectName: "assistant-filter-active"
                    label: L10n.tr.text("assistant.filterActive")
                    value: AssistantState.HistoryFilter.Active
                }
                FilterChip {
                    objectName: "assistant-filter-escalated"
                    label: L10n.tr.text("assistant.filterEscalated")
                    value: AssistantState.HistoryFilter.Escalated
                }
                Item { Layout.fillWidth: true }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Column {
                    anchors.fill: parent
                    visible: panel.model.loadState === AssistantHistoryModel.State.Loading
                    Repeater {
                        model: 12
                        delegate: ChatSessionSkeleton { width: parent.width }
                    }
                }
                ColumnLayout {
                    objectName: "assistant-history-error"
                    anchors.centerIn: parent
                    visible: panel.model.loadState === AssistantHistoryModel.State.Failed
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "cloud_off"; size: 32; color: Theme.roles.textMuted }
                    AppButton {
                        objectName: "assistant-history-retry"
                        Layout.alignment: Qt.AlignHCenter
                        variant: "text"
                        iconName: "refresh"
                        text: L10n.tr.text("common.retry")
                        onClicked: panel.model.reload()
                    }
                }
                ColumnLayout {
                    objectName: "assistant-history-empty"
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 32, 360)
                    visible: panel.model.loadState === AssistantHistoryModel.State.Ready && sessions.count === 0
                    spacing: 8
                    AppIcon { Layout.alignment: Qt.AlignHCenter; name: "forum"; size: 36; color: Theme.roles.textMuted }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.tr.text("assistant.noSessions")
                        wrapMode: Text.Wrap
                    }
                    AppText {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: L10n.tr.text("assistant.noSessionsSubtitle")
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textMuted
                        wrapMode: Text.Wrap
                    }
                }
                ListView {
                    id: sessions
                    objectName: "assistant-sessions"
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    anchors.rightMargin: 8
                    visible: panel.model.loadState === AssistantHistoryModel.State.Ready && count > 0
                    clip: true
                    model: panel.model
                    ScrollBar.vertical: AppScrollBar {}
                    section.property: "group"
                    section.delegate: AppText {
                        id: header
                        required property string section
                        objectName: "assistant-group-" + section
                        leftPadding: 8
                        topPadding: 12
                        bottomPadding: 4
                        text: L10n.tr.text(section)
                        weight: Font.Medium
                        color: Theme.roles.textMuted
                    }
                    delegate: Rectangle {
                        id: card
                        required property string sessionId
                        required property string title
                        required property bool escalated
                        required property bool active
                        required property string time
                        readonly property bool selected: panel.state.selectedSessionId === sessionId
                        objectName: "assistant-session-" + sessionId
                        width: sessions.width
                        implicitHeight: 56
                        radius: Theme.radius.card
                        color: selected ? Theme.roles.surface3 : cardHover.hovered ? Theme.roles.surface2 : "transparent"
                        border.width: selected ? 1 : 0
                        border.color: Theme.roles.border
                        Behavior on color { ColorAnimation { duration: 120 } }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            spacing: 10
                            Rectangle {
                                implicitWidth: 3
                                implicitHeight: 36
                                radius: 2
                                color: card.escalated ? "#B45309" : card.active ? Theme.palette.brand : "transparent"
                            }
                            AppIcon {
                                name: card.escalated ? "support_agent" : "chat_bubble"
                                size: 18
                                color: card.escalated ? "#B45309" : Theme.roles.textMuted
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppText {
                                    Layout.fillWidth: true
                                    text: card.title.length > 0 ? card.title : L10n.tr.text("assistant.chat")
                                    textFormat: Text.PlainText
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                AppText {
                                    text: card.time
                                    textFormat: Text.PlainText
                                    textStyle: Theme.type.bodySmall
                                    color: Theme.roles.textMuted
                                }
                            }
                            Rectangle {
                                visible: card.escalated
                                implicitWidth: badge.implicitWidth + 12
                                implicitHeight: 22
                                radius: Theme.radius.chip
                                color: Qt.alpha("#B45309", 0.12)
                                AppText {
                                    id: badge
                                    anchors.centerIn: parent
                                    text: L10n.tr.text("assistant.escalated")
                                    textStyle: Theme.type.labelSmall
                                    weight: Font.DemiBold
                                    color: Theme.roles.warning
                                }
                            }
                        }
                        HoverHandler { id: cardHover; cursorShape: Qt.PointingHandCursor }
                        TapHandler {
                            onTapped: panel.state.selectedSessionId = card.sessionId
                            onDoubleTapped: panel.continueChat(card.sessionId)
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "assistant-reading-pane"
            Layout.preferredWidth: 340
            Layout.fillHeight: true
            color: "transparent"
            clip: true
            Rectangle { anchors.left: parent.left; width: 1; height: parent.height; color: Theme.roles.border }
            ColumnLayout {
                anchors.centerIn: parent
                visible: panel.selected === null
                spacing: 8
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "chat_bubble"; size: 32; color: Theme.roles.textMuted }
                AppText {
                    Layout.alignment: Qt.AlignHCenter
                    text: L10n.tr.text("assistant.selectSession")
                    color: Theme.roles.textMuted
                }
            }
            AppBusyIndicator {
                anchors.centerIn: parent
                width: 24
                height: 24
                visible: panel.selected !== null && panel.selected.loadState === AssistantSessionLoader.State.Loading
            }
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                visible: panel.selected !== null && panel.selected.loadState === AssistantSessionLoader.State.Ready
                spacing: 8
                AppText {
                    objectName: "assistant-pane-title"
                    Layout.fillWidth: true
                    text: panel.selected && panel.selected.title.length > 0 ? panel.selected.title : L10n.tr.text("assistant.chat")
                    textFormat: Text.PlainText
                    weight: Font.DemiBold
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Flow {
                    Layout.fillWidth: true
                    spacing: 6
                    AppIcon { name: "chat_bubble"; size: 14; color: Theme.roles.textMuted }
                    AppText {
                        text: L10n.tr.text("assistant.messageCount").replace("{count}", panel.selected ? panel.selected.messageCount : 0)
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textMuted
                    }
                    AppIcon { name: "schedule"; size: 14; color: Theme.roles.textMuted }
                    AppText {
                        text: panel.model.selectedCreatedText
                        textFormat: Text.PlainText
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textMuted
                    }
                }
                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.roles.border }
                ListView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 8
                    model: panel.selected ? panel.selected.previews : []
                    delegate: RowLayout {
                        id: preview
                        required property assistantMessagePreview modelData
                        width: ListView.view.width
                        spacing: 8
                        AppIcon {
                            Layout.alignment: Qt.AlignTop
                            name: preview.modelData.fromUser ? "chat_bubble" : "auto_awesome"
                            size: 14
                            color: preview.modelData.fromUser ? Theme.roles.textMuted : Theme.roles.accent
                        }
                        AppText {
                            Layout.fillWidth: true
                            Layout.maximumWidth: preview.width - 22
                            text: preview.modelData.content
                            textFormat: Text.PlainText
                            textStyle: Theme.type.bodySmall
                            wrapMode: Text.Wrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                        }
                    }
                }
                AppButton {
                    objectName: "assistant-continue"
                    Layout.fillWidth: true
                    fillColor: Theme.roles.downloadAction
                    labelColor: Theme.roles.onDownloadAction
                    text: L10n.tr.text("assistant.continueConversation")
                    onClicked: panel.continueChat(panel.state.selectedSessionId)
                }
            }
        }
    }

    // qmllint disable deferred-property-id
    component FilterChip: AbstractButton {
        id: chip
        required property string label
        required property int value
        readonly property bool chosen: panel.state.historyFilter === value
        implicitWidth: chipLabel.implicitWidth + 24
        implicitHeight: 30
        onClicked: panel.state.historyFilter = value
        HoverHandler { cursorShape: Qt.PointingHandCursor }
        background: Rectangle {
            radius: Theme.radius.chip
            color: chip.chosen ? Theme.roles.accent : "transparent"
            border.width: chip.chosen ? 0 : 1
            border.color: Theme.roles.border
            Behavior on color { ColorAnimation { duration: 150 } }
        }
        contentItem: AppText {
            id: chipLabel
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: chip.label
            weight: chip.chosen ? Font.DemiBold : Font.Normal
            color: chip.chosen ? Theme.roles.onDownloadAction : Theme.roles.textMuted
        }
    }
}
