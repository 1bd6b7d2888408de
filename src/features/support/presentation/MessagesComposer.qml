import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Support
import Korvel.Theme
import Korvel.Ui

// The foot of the messages panel: topic, attachments, the words, what will
// be sent, and the send.
ColumnLayout {
    id: composer
    objectName: "messages-composer"
    required property MessagesComposerModel model
    property bool showWhatIsSent: false
    // The conversation starters: the kind each sets and its label's key.
    readonly property ListModel starters: ListModel {
        ListElement { kind: "problem"; labelKey: "messages.starterProblem" }
        ListElement { kind: "idea"; labelKey: "messages.starterIdea" }
        ListElement { kind: "hard"; labelKey: "messages.starterHard" }
        ListElement { kind: "think"; labelKey: "messages.starterThink" }
        ListElement { kind: "money"; labelKey: "messages.starterMoney" }
    }
    spacing: 8

    function starterLabel(kind: string): string {
        for (let i = 0; i < starters.count; ++i) {
            if (starters.get(i).kind === kind)
                return L10n.tr.text(starters.get(i).labelKey)
        }
        return L10n.tr.text("messages.starterProblem")
    }

    Flow {
        Layout.fillWidth: true
        spacing: 4
        AppChip {
            objectName: "messages_kind_chip"
            visible: composer.model.kind.length > 0
            checked: true
            text: composer.starterLabel(composer.model.kind)
            onClicked: composer.model.setKind("")
        }
        AppChip {
            objectName: "messages_card_chip"
            visible: composer.model.hasCard
            checked: true
            text: L10n.tr.named("messages.chipCard", {site: composer.model.cardSite})
            onClicked: composer.model.removeCard()
        }
        AppChip {
            objectName: "messages_attach_failed"
            visible: composer.model.attachableSite.length > 0
            checkable: false
            text: "+ " + L10n.tr.named("messages.chipCard", {site: composer.model.attachableSite})
            onClicked: composer.model.attachFailure()
        }
        AppChip {
            objectName: "messages_log_chip"
            checked: composer.model.includeLog
            text: L10n.tr.text("messages.chipLog")
            onToggled: composer.model.includeLog = checked
        }
        AppChip {
            objectName: "messages_title_chip"
            visible: composer.model.hasCard
            checked: composer.model.includeTitle
            text: L10n.tr.text("messages.chipTitle")
            onToggled: composer.model.includeTitle = checked
        }
        AppChip {
            objectName: "messages_different_chip"
            visible: composer.model.hasCard
            checked: composer.model.mineDifferent
            text: L10n.tr.text("messages.chipDifferent")
            onToggled: composer.model.setMineDifferent(checked)
        }
    }

    Flow {
        objectName: "messages_starters"
        Layout.fillWidth: true
        visible: composer.model.showsStarters
        spacing: 4
        // Delegates reading the composer by id.
        // qmllint disable unqualified
        Repeater {
            model: composer.starters
            delegate: AppChip {
                id: starterChip
                required property string kind
                required property string labelKey
                checkable: false
                text: L10n.tr.text(starterChip.labelKey)
                onClicked: composer.model.setKind(starterChip.kind)
            }
        }
        // qmllint enable unqualified
    }

    AppButton {
        objectName: "messages-terms-link"
        visible: composer.model.showsTerms
        variant: "text"
        iconName: "open_in_new"
        text: L10n.tr.text("settings.aboutTerms")
        onClicked: composer.model.openTerms()
    }
    AppText {
        objectName: "messages-terms-failed"
        Layout.fillWidth: true
        visible: composer.model.showsTerms && composer.model.termsOpenFailed
        text: L10n.tr.text("browser.openExternalFailed")
        textStyle: Theme.type.bodySmall
        color: Theme.roles.danger
        wrapMode: Text.Wrap
    }

    Rectangle {
        objectName: "messages_secret_warning"
        Layout.fillWidth: true
        visible: composer.model.secretWarning
        implicitHeight: secretRow.implicitHeight + 16
        radius: Theme.radius.card
        color: Qt.alpha(Theme.roles.danger, 0.4)
        RowLayout {
            id: secretRow
            anchors.fill: parent
            anchors.margins: 8
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("messages.secretWarning")
                wrapMode: Text.Wrap
            }
            AppButton {
                variant: "text"
                text: L10n.tr.text("messages.secretRemove")
                onClicked: composer.model.removeSecrets()
            }
        }
    }

    AppTextArea {
        id: words
        objectName: "messages_text"
        Layout.fillWidth: true
        Layout.minimumHeight: 2 * font.pixelSize * 1.5
        Layout.maximumHeight: 6 * font.pixelSize * 1.5
        selectByMouse: true
        placeholderText: L10n.tr.text("messages.hint")
        // The model's text goes in through `restore`, which sets how it
        // wraps before the field lays it out.
        Component.onCompleted: restore(composer.model.text)
        onTextChanged: if (text !== composer.model.text) composer.model.text = text
        Accessible.name: L10n.tr.text("messages.hint")
        background: Rectangle {
            radius: Theme.radius.input
            color: Theme.roles.surface1
            border.width: 1
            border.color: parent.activeFocus ? Theme.roles.accent : Theme.roles.outline
        }
    }

    Connections {
        target: composer.model
        function onChanged() { words.restore(composer.model.text) }
    }

    AppText {
        objectName: "messages_send_failed"
        Layout.fillWidth: true
        visible: composer.model.sendFailed
        text: L10n.tr.text("messages.sendFailed")
        textStyle: Theme.type.bodySmall
        color: Theme.roles.danger
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.fillWidth: true
        AppButton {
            objectName: "messages_what_is_sent"
            variant: "text"
            text: L10n.tr.text("messages.whatIsSent")
            onClicked: composer.showWhatIsSent = !composer.showWhatIsSent
        }
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "messages_send"
            enabled: composer.model.canSend
            text: composer.model.sending ? "…" : L10n.tr.text("messages.send")
            onClicked: composer.model.send()
        }
    }

    Rectangle {
        objectName: "messages_what_is_sent_list"
        Layout.fillWidth: true
        visible: composer.showWhatIsSent
        implicitHeight: sentList.implicitHeight + 16
        radius: Theme.radius.card
        color: Theme.roles.surface3
        Column {
            id: sentList
            anchors.fill: parent
            anchors.margins: 8
            // Delegates reading the composer by id.
            // qmllint disable unqualified
            Repeater {
                model: composer.showWhatIsSent ? composer.model.sentItems() : []
                delegate: AppText {
                    id: sentLine
                    required property string modelData
                    width: sentList.width
                    text: "• " + L10n.tr.named(sentLine.modelData, {appName: L10n.appName})
                    textStyle: Theme.type.bodySmall
                    wrapMode: Text.Wrap
                }
            }
            // qmllint enable unqualified
        }
    }
}
