import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Support
import Korvel.Theme
import Korvel.Ui

// The messages panel at the shell's end edge: what the application noted
// about crashes and the user's failed downloads, oldest first, and the
// composer of a message to the team.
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
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("messages.title")
                textStyle: Theme.type.titleMedium
            }
            AppIconButton {
                objectName: "messages-panel-close"
                iconName: "close"
                Accessible.name: L10n.tr.text("messages.close")
                onClicked: panel.model.close()
            }
        }

        AppText {
            objectName: "messages-panel-empty"
            Layout.fillWidth: true
            visible: timeline.count === 0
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
            spacing: 12
            model: panel.model.lines
            delegate: Column {
                id: line
                required property string text
                required property string time
                width: ListView.view.width
                spacing: 2
                AppText {
                    width: parent.width
                    text: line.text
                    wrapMode: Text.Wrap
                }
                AppText {
                    width: parent.width
                    text: line.time
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textMuted
                }
            }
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
    }
}
