import QtQuick
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Support
import Korvel.Theme
import Korvel.Ui

// The top strip's way into the messages panel, with the number of answers
// not read yet. Takes no space while the messages feature is off.
T.Button {
    id: button
    objectName: "messages-strip-button"
    required property MessagesPanelModel model
    readonly property int unread: model.unread
    readonly property color ink: model.open ? Theme.roles.accent : Theme.roles.textMuted

    visible: model.enabled
    checkable: false
    checked: model.open
    implicitWidth: visible ? content.implicitWidth + leftPadding + rightPadding : 0
    implicitHeight: Math.max(32, content.implicitHeight + topPadding + bottomPadding)
    leftPadding: 8
    rightPadding: 8
    topPadding: 4
    bottomPadding: 4
    focusPolicy: Qt.StrongFocus
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    Accessible.role: Accessible.Button
    Accessible.checkable: true
    Accessible.checked: model.open
    readonly property string accessibleName: L10n.tr.text("messages.title") + (unread > 0 ? " (" + unread + ")" : "")
    Accessible.name: accessibleName

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Row {
        id: content
        spacing: 4
        Row {
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter
            AppIcon {
                name: button.model.open ? "chat_bubble" : "chat_bubble_outline"
                size: 18
                color: button.ink
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: L10n.tr.text("messages.title")
                font: Theme.type.buttonSecondary.font
                color: button.ink
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Rectangle {
            objectName: "messages-unread-badge"
            visible: button.unread > 0
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(height, count.implicitWidth + 10)
            height: count.implicitHeight + 2
            radius: 10
            color: "#18A0FB"
            Text {
                id: count
                objectName: "messages-unread-count"
                anchors.centerIn: parent
                text: button.model.unreadBadge
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.Bold
                color: "#061A47"
            }
        }
    }
    // qmllint enable deferred-property-id

    background: Rectangle {
        radius: Theme.radius.button
        color: button.ink
        opacity: button.down ? 0.12 : button.hovered ? 0.08 : 0
        FocusRingFrame {
            shown: button.visualFocus && FocusVisible.value
        }
    }

    onClicked: model.toggle()
}
