import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One message of a conversation with the team: a bubble under its author
// and time, the user's own on the end side, a centred system line, or the
// line that says which words a thread about a service incident is about,
// with why it was attached on demand. Every text is shown as typed, never
// as markup.
Item {
    id: item
    required property string messageId
    required property bool system
    required property bool mine
    required property string caption
    required property string text
    required property bool linked
    // A crash-fix line with an update on offer; the panel answers `updateRequested`.
    required property bool update
    // The site of the device card sent with the message, as a line above its words.
    required property string card
    signal updateRequested()
    // The linked line's reason, unfolded.
    property bool expanded: false
    objectName: (system ? "ticket_sys_" : "ticket_msg_") + messageId
    implicitHeight: system ? systemColumn.implicitHeight : linked ? linkedBox.implicitHeight : bubbleColumn.implicitHeight
    Rectangle {
        id: linkedBox
        objectName: "messages_linked_line"
        visible: item.linked
        width: parent.width
        implicitHeight: linkedColumn.implicitHeight + 16
        color: "transparent"
        radius: Theme.brandId === "korvel" ? 3 : 12
        border.width: 1
        border.color: Theme.roles.border
        Column {
            id: linkedColumn
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 4
            AppText {
                width: parent.width
                text: item.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
            AppText {
                objectName: "messages-why-linked"
                text: L10n.tr.text("messages.whyLinked")
                textStyle: Theme.type.bodySmall
                font.underline: true
                color: Theme.roles.accent
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: item.expanded = !item.expanded
                }
            }
            AppText {
                visible: item.expanded
                width: parent.width
                text: item.caption
                textFormat: Text.PlainText
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textMuted
                wrapMode: Text.Wrap
            }
        }
    }
    Column {
        id: systemColumn
        visible: item.system
        width: parent.width - 32
        x: 16
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: item.text
            textFormat: Text.PlainText
            textStyle: Theme.type.bodySmall
            font.italic: true
            color: Theme.roles.textSecondary
            wrapMode: Text.Wrap
        }
        AppButton {
            objectName: "messages_line_update_" + item.messageId.replace(/^line:/, "")
            visible: item.update
            anchors.horizontalCenter: parent.horizontalCenter
            variant: "text"
            text: L10n.tr.text("settings.update")
            onClicked: item.updateRequested()
        }
    }
    ColumnLayout {
        id: bubbleColumn
        visible: !item.system && !item.linked
        x: item.mine ? parent.width - width - 16 : 16
        width: Math.min(500, parent.width - 32)
        spacing: 4
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: item.mine ? Text.AlignRight : Text.AlignLeft
            text: item.caption
            textFormat: Text.PlainText
            textStyle: Theme.type.bodySmall
            weight: Font.DemiBold
            color: Theme.roles.textSecondary
        }
        Rectangle {
            Layout.alignment: item.mine ? Qt.AlignRight : Qt.AlignLeft
            implicitWidth: Math.min(Math.max(bubbleText.implicitWidth, cardLine.implicitWidth) + 24, bubbleColumn.width)
            implicitHeight: bubbleText.y + bubbleText.implicitHeight + 10
            radius: Theme.brandId === "korvel" ? 3 : 12
            color: item.mine ? Qt.alpha(Theme.palette.brand, 0.25) : Theme.roles.surface2
            border.width: 1
            border.color: item.mine ? Qt.alpha(Theme.roles.accent, 0.28) : Theme.roles.border
            AppText {
                id: cardLine
                objectName: "messages-card-line"
                visible: item.card.length > 0
                x: 12
                y: 10
                width: Math.min(implicitWidth, bubbleColumn.width - 24)
                text: item.card
                textFormat: Text.PlainText
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textMuted
                elide: Text.ElideRight
            }
            AppText {
                id: bubbleText
                x: 12
                y: cardLine.visible ? cardLine.y + cardLine.implicitHeight + 4 : 10
                width: Math.min(implicitWidth, bubbleColumn.width - 24)
                text: item.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
    }
}
