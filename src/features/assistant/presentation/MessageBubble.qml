import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Assistant
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One message: the user's as plain text on the brand colour, the assistant's
// rendered from its markdown with its copy button.
Item {
    id: bubble
    required property AssistantChatModel chat
    required property string messageId
    required property bool fromUser
    required property string content
    required property string time
    required property bool copied
    objectName: "chat_msg_" + messageId
    implicitHeight: column.implicitHeight + 16
    readonly property real columnWidth: Math.min(680, width - 48 - 80)
    // A run with no break in it is wider than the column: laying it out on one line to measure it would hold the window.
    readonly property bool wrapsAnywhere: TextWrap.wrapsAnywhere(content)

    HoverHandler { id: hover }

    ColumnLayout {
        id: column
        x: bubble.fromUser !== bubble.LayoutMirroring.enabled ? bubble.width - width - 24 : 24
        width: bubble.columnWidth
        spacing: 4

        RowLayout {
            visible: !bubble.fromUser
            Layout.leftMargin: 16
            spacing: 8
            Rectangle {
                implicitWidth: 18
                implicitHeight: 18
                radius: 9
                gradient: Gradient {
                    GradientStop { position: 0; color: Theme.roles.accent }
                    GradientStop { position: 1; color: Theme.palette.brand }
                }
                AppIcon { anchors.centerIn: parent; name: "auto_awesome"; size: 10; color: "white" }
            }
            AppText {
                text: Theme.brandName + " AI"
                textFormat: Text.PlainText
                textStyle: Theme.type.labelSmall
                weight: Font.DemiBold
            }
        }
        Rectangle {
            Layout.alignment: bubble.fromUser ? Qt.AlignRight : Qt.AlignLeft
            implicitWidth: bubble.wrapsAnywhere ? bubble.columnWidth : Math.min(body.implicitWidth + 32, bubble.columnWidth)
            implicitHeight: body.implicitHeight + 24
            color: bubble.fromUser ? Theme.palette.brand : Theme.dark ? Theme.roles.surface1 : "white"
            radius: 12
            Rectangle {
                visible: !bubble.fromUser
                anchors.left: parent.left
                width: 2
                height: parent.height
                color: Theme.palette.brand
            }
            TextEdit {
                id: body
                objectName: "assistant-message-text"
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.leftMargin: 16
                anchors.topMargin: 12
                width: bubble.wrapsAnywhere ? bubble.columnWidth - 32 : Math.min(implicitWidth, bubble.columnWidth - 32)
                readOnly: true
                selectByMouse: true
                wrapMode: bubble.wrapsAnywhere ? TextEdit.WrapAnywhere : TextEdit.Wrap
                font.pixelSize: Theme.type.bodyMedium.font.pixelSize
                color: bubble.fromUser ? "white" : Theme.dark ? Theme.palette.darkLightText : Theme.roles.text
                // The user's words as typed; the answer's markdown escaped, then styled.
                textFormat: bubble.fromUser ? TextEdit.PlainText : TextEdit.RichText
                // The text comes once the view has its width: given before, it
                // would first be laid out on one line, which a long run makes slow.
                property bool complete: false
                Component.onCompleted: complete = true
                text: !complete ? "" : bubble.fromUser ? bubble.content
                                      : AssistantMarkdownFormat.html(bubble.content, Theme.dark ? "#ffffff" : "#0a0a0a",
                                                                     Theme.dark ? Theme.palette.darkElevated : Theme.roles.surface3)
            }
        }
        RowLayout {
            Layout.alignment: bubble.fromUser ? Qt.AlignRight : Qt.AlignLeft
            Layout.leftMargin: bubble.fromUser ? 0 : 16
            Layout.rightMargin: bubble.fromUser ? 16 : 0
            spacing: 8
            AppText {
                text: bubble.time
                textFormat: Text.PlainText
                textStyle: Theme.type.labelSmall
                color: Theme.roles.textMuted
            }
            AbstractButton {
                id: copy
                objectName: "assistant-copy-" + bubble.messageId
                visible: !bubble.fromUser
                opacity: hover.hovered || bubble.copied ? 1 : 0
                enabled: opacity > 0
                Behavior on opacity { NumberAnimation { duration: 120 } }
                padding: 2
                onClicked: bubble.chat.copy(bubble.messageId)
                HoverHandler { cursorShape: Qt.PointingHandCursor }
                contentItem: RowLayout {
                    spacing: 4
                    AppIcon {
                        name: bubble.copied ? "check" : "content_copy"
                        size: 12
                        color: bubble.copied ? Theme.roles.accent : Theme.roles.textMuted
                    }
                    AppText {
                        text: L10n.tr.text(bubble.copied ? "assistant.messageCopied" : "assistant.copyMessage")
                        textStyle: Theme.type.labelSmall
                        color: bubble.copied ? Theme.roles.accent : Theme.roles.textMuted
                    }
                }
            }
        }
    }
}
