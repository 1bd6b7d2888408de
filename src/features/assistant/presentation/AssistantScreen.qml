import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Assistant
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The assistant destination: the welcome, one chat or the history under the top bar.
Rectangle {
    id: screen
    objectName: "assistant-screen"
    // The delegates and inline components below read this view by id.
    // qmllint disable unqualified
    required property AssistantScreenModel model
    readonly property AssistantState state: model.state
    readonly property AssistantChatModel chat: model.chat
    readonly property bool chatShown: chat !== null
    readonly property bool historyShown: state.mode === AssistantState.ViewMode.History
    readonly property bool chatLoaded: chatShown && chat.session.loadState === AssistantSessionLoader.State.Ready
    color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase

    Component.onCompleted: model.shown = true
    Component.onDestruction: model.shown = false

    function showEscalation(sessionId: string) {
        escalation.sessionId = sessionId
        escalation.open()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        AssistantTopBar {
            Layout.fillWidth: true
            title: screen.chatShown ? (screen.chatLoaded && screen.chat.session.title.length > 0
                                       ? screen.chat.session.title : L10n.tr.text("assistant.chat")) : ""
            historyShown: screen.historyShown
            status: screen.chatLoaded ? screen.chat.session.status : ""
            onBack: screen.model.switchToWelcome()
            onNewChat: screen.model.switchToWelcome()
            onHistory: screen.model.switchToHistory()
            onEscalate: screen.showEscalation(screen.chat.sessionId)
        }

        Item {
            id: content
            Layout.fillWidth: true
            Layout.fillHeight: true

            AssistantWelcomeView {
                anchors.fill: parent
                visible: opacity > 0
                opacity: screen.state.mode === AssistantState.ViewMode.Welcome ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: Theme.animationsDisabled ? 0 : 200 } }
                model: screen.model
            }
            Loader {
                objectName: "assistant-history-host"
                anchors.fill: parent
                active: screen.model.history !== null
                sourceComponent: HistoryPanel {
                    model: screen.model.history
                    state: screen.state
                    onContinueChat: id => screen.model.continueChat(id)
                }
            }
            Loader {
                id: chatHost
                objectName: "assistant-chat-host"
                anchors.fill: parent
                active: screen.chatShown
                // A fresh chat view for each session.
                sourceComponent: screen.chatShown ? chatLayout : null
            }
        }
    }

    Component {
        id: chatLayout
        Rectangle {
            color: screen.color
            RowLayout {
                anchors.fill: parent
                spacing: 0
                AiChatView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    chat: screen.chat
                }
                ChatContextPanel {
                    objectName: "assistant-context-panel"
                    visible: content.width >= 980
                    Layout.preferredWidth: 340
                    Layout.fillHeight: true
                    chat: screen.chat
                    onEscalate: screen.showEscalation(screen.chat.sessionId)
                }
            }
        }
    }

    EscalationDialog {
        id: escalation
        model: screen.model
    }
}
