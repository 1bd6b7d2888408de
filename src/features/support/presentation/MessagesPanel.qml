import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Support
import Korvel.Theme
import Korvel.Ui

// The messages panel at the shell's end edge: the conversation with the
// team and what the application noted about crashes and the user's failed
// downloads, in one timeline, oldest first, and the composer of a message
// to the team.
Rectangle {
    id: panel
    objectName: "messages-panel"
    required property MessagesPanelModel model
    visible: model.open
    implicitWidth: 360
    color: Theme.roles.surface1
    border.width: 1
    border.color: Theme.roles.outline

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    Layout.fillWidth: true
                    text: L10n.tr.text("messages.title")
                    textStyle: Theme.type.titleMedium
                    weight: Font.DemiBold
                }
                AppText {
                    objectName: "messages-panel-hours"
                    Layout.fillWidth: true
                    text: panel.model.teamLine
                    textFormat: Text.PlainText
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textMuted
                    wrapMode: Text.Wrap
                }
            }
            AppIconButton {
                objectName: "messages-panel-close"
                iconName: "close"
                Accessible.name: L10n.tr.text("messages.close")
                onClicked: panel.model.close()
            }
        }

        // The first load with nothing to show yet.
        AppBusyIndicator {
            objectName: "messages-panel-loading"
            Layout.alignment: Qt.AlignHCenter
            visible: panel.model.loading && panel.model.empty
            implicitWidth: 28
            implicitHeight: 28
        }

        RowLayout {
            objectName: "messages_load_failed"
            Layout.fillWidth: true
            visible: panel.model.failed
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("messages.loadFailed")
                color: Theme.roles.danger
                wrapMode: Text.Wrap
            }
            AppButton {
                objectName: "messages-panel-retry"
                variant: "text"
                text: L10n.tr.text("common.retry")
                onClicked: panel.model.retry()
            }
        }

        AppText {
            objectName: "messages-panel-empty"
            Layout.fillWidth: true
            visible: panel.model.empty && !panel.model.loading
            text: L10n.tr.named("messages.empty", {appName: L10n.appName})
            color: Theme.roles.textSecondary
            wrapMode: Text.Wrap
        }

        ListView {
            id: timeline
            objectName: "messages-timeline"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 16
            model: panel.model.lines
            // The rows and the ideas under them are components reading the panel by id.
            // qmllint disable unqualified
            delegate: SupportMessageRow {
                width: ListView.view.width
                onUpdateRequested: panel.model.showUpdate()
            }
            // The ideas the user sent, under the timeline.
            footer: Column {
                objectName: "messages-ideas"
                width: ListView.view ? ListView.view.width : 0
                visible: panel.model.ideas.length > 0
                topPadding: 16
                spacing: 8
                AppText {
                    text: L10n.tr.text("messages.ideasTitle")
                    textStyle: Theme.type.labelLarge
                    weight: Font.DemiBold
                }
                Repeater {
                    model: panel.model.ideas
                    delegate: Column {
                        id: idea
                        required property var modelData
                        width: parent.width
                        spacing: 2
                        AppText {
                            width: parent.width
                            text: idea.modelData.words
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                        }
                        Repeater {
                            model: idea.modelData.lines
                            delegate: AppText {
                                required property string modelData
                                required property int index
                                width: idea.width
                                text: modelData
                                textFormat: Text.PlainText
                                textStyle: index === 0 ? Theme.type.bodyMedium : Theme.type.bodySmall
                                weight: index === 0 ? Font.DemiBold : Font.Normal
                                color: index === 0 ? Theme.roles.text : Theme.roles.textMuted
                                wrapMode: Text.Wrap
                            }
                        }
                    }
                }
            }
            // qmllint enable unqualified
        }

        Loader {
            Layout.fillWidth: true
            active: panel.model.composer !== null
            // A component reading the panel by id.
            // qmllint disable unqualified
            sourceComponent: Component {
                MessagesComposer {
                    model: panel.model.composer
                }
            }
            // qmllint enable unqualified
        }

        AppText {
            objectName: "messages-delete-failed"
            Layout.fillWidth: true
            visible: panel.model.deleteFailed
            text: L10n.tr.text("messages.deleteFailed")
            textStyle: Theme.type.bodySmall
            color: Theme.roles.danger
            wrapMode: Text.Wrap
        }

        AppButton {
            objectName: "messages-delete"
            visible: panel.model.hasConversation
            variant: "text"
            foreground: Theme.roles.textMuted
            text: L10n.tr.text("messages.delete")
            onClicked: confirmDelete.open()
        }
    }

    AppConfirmDialog {
        id: confirmDelete
        objectName: "messages-delete-confirm"
        title: L10n.tr.text("messages.delete")
        message: L10n.tr.text("messages.deleteConfirm")
        confirmLabel: L10n.tr.text("common.delete")
        onAnswered: yes => { if (yes) panel.model.deleteConversation() }
    }
}
