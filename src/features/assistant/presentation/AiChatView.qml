import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Assistant
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One session's messages, the thinking line while a message is on its way, and the input.
Item {
    id: view
    objectName: "assistant-chat"
    // The delegates and inline components below read this view by id.
    // qmllint disable unqualified
    required property AssistantChatModel chat
    readonly property int loadState: chat.session.loadState
    readonly property bool loaded: loadState === AssistantSessionLoader.State.Ready
    // A reload keeps the list; only a first read shows the spinner.
    // A view made over a chat read already shows it at once.
    property bool everLoaded: loaded
    onLoadedChanged: if (loaded) everLoaded = true

    function send() {
        const text = input.text.trim()
        if (text.length === 0 || view.chat.sending)
            return
        input.text = ""
        view.chat.send(text)
    }

    Connections {
        target: view.chat
        function onSendFailed(text: string) {
            if (input.text.length === 0)
                input.restore(text)
            input.forceActiveFocus()
        }
        function onSent() { scrollToEnd.restart() }
    }
    Timer {
        id: scrollToEnd
        interval: 0
        onTriggered: messages.positionViewAtEnd()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            AppBusyIndicator {
                anchors.centerIn: parent
                visible: !view.everLoaded && view.loadState === AssistantSessionLoader.State.Loading
            }
            ColumnLayout {
                objectName: "assistant-chat-error"
                anchors.centerIn: parent
                visible: view.loadState === AssistantSessionLoader.State.Failed
                spacing: 8
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "error_outline"; size: 32; color: "#DC2626" }
                AppText { Layout.alignment: Qt.AlignHCenter; text: L10n.tr.text("assistant.loadError") }
            }
            ColumnLayout {
                objectName: "assistant-chat-empty"
                anchors.centerIn: parent
                visible: view.loaded && messages.count === 0
                spacing: 12
                AppIcon { Layout.alignment: Qt.AlignHCenter; name: "chat_bubble"; size: 40; color: Theme.roles.textMuted }
                AppText {
                    Layout.alignment: Qt.AlignHCenter
                    text: L10n.tr.text("assistant.noMessages")
                    color: Theme.roles.textMuted
                }
            }
            ListView {
                id: messages
                objectName: "assistant-messages"
                anchors.fill: parent
                visible: view.everLoaded && view.loadState !== AssistantSessionLoader.State.Failed && count > 0
                clip: true
                topMargin: 16
                bottomMargin: 16
                model: view.chat.messages
                ScrollBar.vertical: AppScrollBar {}
                property bool scrolledOnce: false
                onCountChanged: if (count > 0 && !scrolledOnce) {
                    scrolledOnce = true
                    scrollToEnd.restart()
                }
                // A chat read already opens at its newest message from the first frame.
                Component.onCompleted: if (count > 0) {
                    scrolledOnce = true
                    positionViewAtEnd()
                }
                delegate: MessageBubble {
                    width: messages.width
                    chat: view.chat
                }
            }
        }

        Rectangle {
            objectName: "assistant-thinking"
            visible: view.chat.sending
            Layout.leftMargin: 24
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            implicitWidth: thinkingRow.implicitWidth + 32
            implicitHeight: thinkingRow.implicitHeight + 24
            radius: Theme.radius.card
            color: Theme.dark ? Theme.roles.surface1 : Theme.roles.surface2
            Rectangle { anchors.left: parent.left; width: 2; height: parent.height; color: Theme.palette.brand }
            RowLayout {
                id: thinkingRow
                anchors.centerIn: parent
                spacing: 8
                ThinkingDots {
                    started: view.chat.dotsStarted
                    color: Theme.roles.accent
                }
                AppText {
                    text: L10n.tr.text("assistant.thinking")
                    textStyle: Theme.type.bodySmall
                    font.italic: true
                    color: Theme.roles.textMuted
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: input.implicitHeight + 28
            color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.06)
            }
            AssistantInputBar {
                id: input
                objectName: "assistant-chat-input"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 24
                anchors.rightMargin: 24
                anchors.topMargin: 12
                hint: L10n.tr.text("assistant.typeMessage")
                busy: view.chat.sending
                onSubmitted: view.send()
            }
        }
    }
}
