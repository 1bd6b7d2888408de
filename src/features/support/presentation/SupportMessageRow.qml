import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui

// One message of a conversation with the team: a bubble under its author
// and time, the user's own on the end side, or a centred system line. Every
// text is shown as typed, never as markup.
Item {
    id: item
    required property string messageId
    required property bool system
    required property bool mine
    required property string caption
    required property string text
    objectName: (system ? "ticket_sys_" : "ticket_msg_") + messageId
    implicitHeight: system ? systemLine.implicitHeight : bubbleColumn.implicitHeight
    AppText {
        id: systemLine
        visible: item.system
        width: parent.width - 32
        x: 16
        horizontalAlignment: Text.AlignHCenter
        text: item.text
        textFormat: Text.PlainText
        textStyle: Theme.type.bodySmall
        font.italic: true
        color: Theme.roles.textSecondary
        wrapMode: Text.Wrap
    }
    ColumnLayout {
        id: bubbleColumn
        visible: !item.system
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
            implicitWidth: Math.min(bubbleText.implicitWidth + 24, bubbleColumn.width)
            implicitHeight: bubbleText.implicitHeight + 20
            radius: Theme.brandId === "korvel" ? 3 : 12
            color: item.mine ? Qt.alpha(Theme.palette.brand, 0.25) : Theme.roles.surface2
            border.width: 1
            border.color: item.mine ? Qt.alpha(Theme.roles.accent, 0.28) : Theme.roles.border
            AppText {
                id: bubbleText
                x: 12
                y: 10
                width: Math.min(implicitWidth, bubbleColumn.width - 24)
                text: item.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
            }
        }
    }
}
