import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Assistant
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Beside a wide chat: the session's facts, three suggested topics, and the way to support.
Rectangle {
    id: panel
    // The delegates and inline components below read this view by id.
    // qmllint disable unqualified
    required property AssistantChatModel chat
    readonly property AssistantSessionLoader session: chat.session
    readonly property bool escalated: session.status === "escalated"
    signal escalate()
    color: "transparent"

    Rectangle { anchors.left: parent.left; width: 1; height: parent.height; color: Theme.roles.border }

    AppBusyIndicator {
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: panel.session.loadState === AssistantSessionLoader.State.Loading
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 1
        visible: panel.session.loadState === AssistantSessionLoader.State.Ready
        contentHeight: content.implicitHeight + 40
        clip: true
        ColumnLayout {
            id: content
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            SectionLabel { text: L10n.tr.text("assistant.sessionInfo") }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: info.implicitHeight + 24
                radius: Theme.radius.card
                color: Theme.roles.surface2
                border.width: 1
                border.color: Theme.roles.border
                ColumnLayout {
                    id: info
                    x: 12
                    y: 12
                    width: parent.width - 24
                    spacing: 8
                    AppText {
                        objectName: "assistant-panel-title"
                        Layout.fillWidth: true
                        text: panel.session.title.length > 0 ? panel.session.title : L10n.tr.text("assistant.chat")
                        textFormat: Text.PlainText
                        weight: Font.DemiBold
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    MetadataRow {
                        icon: "chat_bubble"
                        text: L10n.tr.text("assistant.messageCount").replace("{count}", panel.session.messageCount)
                        tint: Theme.roles.textMuted
                    }
                    MetadataRow {
                        icon: "schedule"
                        text: panel.chat.createdText
                        tint: Theme.roles.textMuted
                    }
                    MetadataRow {
                        objectName: "assistant-panel-escalated"
                        visible: panel.escalated
                        icon: "support_agent"
                        text: L10n.tr.text("assistant.escalated")
                        tint: "#B45309"
                    }
                }
            }

            SectionLabel { text: L10n.tr.text("assistant.suggestedActions") }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: ["assistant.quickBestQuality", "assistant.quickTroubleshoot", "assistant.quickSpeedUp"]
                    delegate: Rectangle {
                        id: chip
                        required property string modelData
                        implicitWidth: Math.min(chipText.implicitWidth + 20, content.width)
                        implicitHeight: chipText.implicitHeight + 12
                        radius: Theme.radius.chip
                        color: "transparent"
                        border.width: 1
                        border.color: Theme.roles.border
                        AppText {
                            id: chipText
                            anchors.centerIn: parent
                            width: Math.min(implicitWidth, content.width - 20)
                            text: L10n.tr.text(chip.modelData)
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.textMuted
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            SectionLabel {
                visible: !panel.escalated
                text: L10n.tr.text("assistant.escalate")
            }
            // qmllint disable deferred-property-id
            AbstractButton {
                id: escalateCard
                objectName: "assistant-panel-escalate"
                visible: !panel.escalated
                Layout.fillWidth: true
                implicitHeight: card.implicitHeight + 24
                onClicked: panel.escalate()
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                background: Rectangle {
                    radius: Theme.radius.card
                    color: escalateCard.hovered ? Theme.roles.surface3 : Theme.roles.surface2
                    border.width: 1
                    border.color: Theme.roles.border
                }
                contentItem: RowLayout {
                    id: card
                    spacing: 10
                    AppIcon { name: "support_agent"; size: 20; color: "#B45309" }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            Layout.fillWidth: true
                            text: L10n.tr.text("assistant.escalateTitle")
                            weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: L10n.tr.text("assistant.escalateDescription")
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.textMuted
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    AppIcon { name: "chevron_right"; size: 18; color: Theme.roles.textMuted }
                }
                leftPadding: 12
                rightPadding: 12
            }
        }
    }

    component SectionLabel: AppText {
        font.capitalization: Font.AllUppercase
        weight: Font.Medium
        font.pixelSize: 14
        color: Theme.roles.textMuted
    }
    component MetadataRow: RowLayout {
        id: row
        property string icon
        property string text
        property color tint
        Layout.fillWidth: true
        spacing: 8
        AppIcon { name: row.icon; size: 14; color: row.tint }
        AppText {
            Layout.fillWidth: true
            text: row.text
            textFormat: Text.PlainText
            weight: Font.Medium
            font.pixelSize: 14
            color: row.tint
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
