import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Support
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One ticket as a conversation with the team, and the reply being written.
Rectangle {
    id: page
    // The delegates and inline components below read this page by id.
    // qmllint disable unqualified
    objectName: "ticket-chat-page"
    required property SupportScreenHost host
    required property string ticketId
    readonly property TicketChatModel model: host.makeChat(ticketId, page)
    readonly property bool loaded: model.state === TicketChatModel.State.Ready
    signal back()
    color: Theme.roles.background

    // After the frame that laid out the new rows.
    Timer {
        id: scrollToEnd
        interval: 0
        onTriggered: messages.positionViewAtEnd()
    }

    Connections {
        target: page.model
        function onReplySent() { scrollToEnd.restart() }
        function onReplyFailed() { reply.forceActiveFocus() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        TicketPageBar {
            onBack: page.back()
            AppText {
                visible: !page.loaded
                Layout.fillWidth: true
                text: L10n.tr.text("support.ticketChat")
                weight: Font.Bold
            }
            ColumnLayout {
                visible: page.loaded
                Layout.fillWidth: true
                spacing: 0
                AppText {
                    objectName: "ticket-chat-subject"
                    Layout.fillWidth: true
                    text: page.model.subject
                    textFormat: Text.PlainText
                    weight: Font.Bold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                RowLayout {
                    spacing: 6
                    AppText {
                        visible: page.model.category.length > 0
                        text: page.model.category
                        textFormat: Text.PlainText
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textSecondary
                    }
                    AppText {
                        visible: page.model.category.length > 0
                        text: "·"
                        color: Theme.roles.textSecondary
                    }
                    TicketStatusBadge {
                        objectName: "ticket-chat-status"
                        implicitHeight: 20
                        label: page.model.status
                        tone: page.model.statusColor
                    }
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Item {
                id: body
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 760)
                height: parent.height

                AppBusyIndicator {
                    anchors.centerIn: parent
                    visible: page.model.state === TicketChatModel.State.Loading
                }
                ColumnLayout {
                    objectName: "ticket-chat-error"
                    anchors.centerIn: parent
                    visible: page.model.state === TicketChatModel.State.Failed
                    spacing: 8
                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "error_outline"
                        color: Theme.roles.danger
                        size: 36
                    }
                    AppText {
                        Layout.alignment: Qt.AlignHCenter
                        text: L10n.tr.text("support.loadError")
                        color: Theme.roles.danger
                    }
                    RetryButton { Layout.alignment: Qt.AlignHCenter }
                }
                ColumnLayout {
                    objectName: "ticket-chat-empty"
                    anchors.centerIn: parent
                    visible: page.loaded && messages.count === 0
                    spacing: 8
                    AppIcon {
                        Layout.alignment: Qt.AlignHCenter
                        name: "chat_bubble"
                        color: Theme.roles.textSecondary
                        size: 36
                    }
                    AppText {
                        Layout.alignment: Qt.AlignHCenter
                        text: L10n.tr.text("support.noMessages")
                        color: Theme.roles.textSecondary
                    }
                }
                ColumnLayout {
                    anchors.fill: parent
                    visible: page.loaded && messages.count > 0
                    spacing: 0
                    // A failed reload keeps what was shown, under this line.
                    RowLayout {
                        objectName: "ticket-chat-reload-failed"
                        visible: page.model.reloadFailed
                        Layout.fillWidth: true
                        Layout.margins: 8
                        AppText {
                            Layout.fillWidth: true
                            text: L10n.tr.text("support.loadError")
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.danger
                            wrapMode: Text.Wrap
                        }
                        RetryButton {}
                    }
                    ListView {
                        id: messages
                        objectName: "ticket-chat-messages"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        spacing: 12
                        topMargin: 16
                        bottomMargin: 16
                        model: page.model.messages
                        property bool scrolledOnce: false
                        onCountChanged: if (count > 0 && !scrolledOnce) {
                            scrolledOnce = true
                            scrollToEnd.restart()
                        }
                        delegate: SupportMessageRow {
                            width: messages.width
                        }
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: composer.implicitHeight + 24
            color: Theme.roles.surface2
            Rectangle {
                width: parent.width
                height: 1
                color: Theme.roles.border
            }
            RowLayout {
                id: composer
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 720)
                spacing: 8
                TextArea {
                    id: reply
                    objectName: "ticket-reply-input"
                    Layout.fillWidth: true
                    Layout.maximumHeight: 3 * font.pixelSize * 1.5 + topPadding + bottomPadding
                    wrapMode: TextEdit.Wrap
                    selectByMouse: true
                    padding: 10
                    color: Theme.roles.text
                    placeholderTextColor: Theme.roles.textMuted
                    textFormat: TextEdit.PlainText
                    placeholderText: L10n.tr.text("support.typeMessage")
                    Accessible.name: L10n.tr.text("support.typeMessage")
                    text: page.model.draft
                    onTextChanged: if (text !== page.model.draft) page.model.draft = text
                    // Enter sends; Shift+Enter breaks the line.
                    Keys.onReturnPressed: event => {
                        if (event.modifiers & Qt.ShiftModifier) {
                            event.accepted = false
                            return
                        }
                        page.model.send()
                    }
                    Keys.onEnterPressed: page.model.send()
                    background: Rectangle {
                        radius: Theme.radius.input
                        color: Theme.roles.surface1
                        border.width: 1
                        border.color: reply.activeFocus ? Theme.roles.accent : Theme.roles.outline
                    }
                }
                AppIconButton {
                    id: send
                    objectName: "ticket-reply-send"
                    Layout.preferredWidth: 40
                    Layout.preferredHeight: 40
                    iconName: page.model.sending ? "" : "arrow_upward"
                    text: L10n.tr.text("common.send")
                    enabled: !page.model.sending
                    onClicked: page.model.send()
                    AppToolTip {
                        visible: send.hovered
                        text: send.text
                    }
                    AppBusyIndicator {
                        anchors.centerIn: parent
                        width: 18
                        height: 18
                        visible: page.model.sending
                    }
                }
            }
        }
    }

    component RetryButton: AppButton {
        objectName: "ticket-chat-retry"
        variant: "text"
        iconName: "refresh"
        text: L10n.tr.text("common.retry")
        onClicked: page.model.reload()
    }
}
