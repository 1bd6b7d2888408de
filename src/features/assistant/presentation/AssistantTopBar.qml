import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The assistant's top bar: the mark or back, the title, and the actions or the escalation control.
Rectangle {
    id: bar
    objectName: "assistant-top-bar"
    property string title
    property bool historyShown: false
    // The open session's status; empty while none is read.
    property string status
    readonly property bool backShown: title.length > 0 || historyShown
    signal back()
    signal newChat()
    signal history()
    signal escalate()
    implicitHeight: 52
    color: Theme.dark ? Theme.palette.homeDarkCardBg : Theme.roles.surface1

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.dark ? Theme.palette.homeDarkBorderStrong : Qt.alpha(Theme.roles.border, 0.76)
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 0

        Item {
            Layout.preferredWidth: 1
            Layout.fillWidth: true
            implicitHeight: 40
            AppIconButton {
                objectName: "assistant-back"
                visible: bar.backShown
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                iconName: "arrow_back"
                text: L10n.tr.text("common.close")
                onClicked: bar.back()
            }
            RowLayout {
                visible: !bar.backShown
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Rectangle {
                    implicitWidth: 28
                    implicitHeight: 28
                    radius: Theme.radius.button
                    color: Qt.alpha(Theme.roles.accent, 0.16)
                    AppIcon {
                        anchors.centerIn: parent
                        name: "auto_awesome"
                        size: 14
                        color: Theme.roles.accent
                    }
                }
                AppText {
                    text: Theme.brandName + " AI"
                    textFormat: Text.PlainText
                    weight: Font.Bold
                }
            }
        }
        AppText {
            objectName: "assistant-title"
            Layout.preferredWidth: 3
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: bar.title.length > 0 ? bar.title : bar.historyShown ? L10n.tr.text("assistant.chatHistory") : ""
            textFormat: Text.PlainText
            weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            Layout.preferredWidth: 1
            Layout.fillWidth: true
            implicitHeight: 40
            Rectangle {
                objectName: "assistant-escalated-badge"
                visible: bar.status === "escalated"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: badgeRow.implicitWidth + 16
                implicitHeight: 28
                radius: Theme.radius.button
                color: Qt.alpha("#B45309", 0.12)
                RowLayout {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon { name: "support_agent"; size: 14; color: "#B45309" }
                    AppText {
                        text: L10n.tr.text("assistant.escalated")
                        weight: Font.DemiBold
                        color: "#B45309"
                    }
                }
            }
            AppButton {
                objectName: "assistant-escalate"
                visible: bar.status === "active"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                variant: "text"
                iconName: "support_agent"
                iconSize: 16
                foreground: Theme.roles.textMuted
                text: L10n.tr.text("assistant.escalate")
                onClicked: bar.escalate()
            }
            RowLayout {
                visible: !bar.backShown
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                ActionIconButton {
                    objectName: "assistant-new-chat"
                    iconName: "add"
                    text: L10n.tr.text("assistant.newChat")
                    onClicked: bar.newChat()
                }
                ActionIconButton {
                    objectName: "assistant-open-history"
                    iconName: "history"
                    text: L10n.tr.text("assistant.chatHistory")
                    onClicked: bar.history()
                }
            }
        }
    }

    component ActionIconButton: AppIconButton {
        id: action
        AppToolTip {
            visible: action.hovered
            text: action.text
        }
    }
}
