import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Assistant
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The greeting, the first question and six prepared ones.
Item {
    id: view
    objectName: "assistant-welcome"
    // The delegates and inline components below read this view by id.
    // qmllint disable unqualified
    required property AssistantScreenModel model
    readonly property bool busy: model.starting
    readonly property var actions: [
        {icon: "build", label: "assistant.quickTroubleshoot", message: "assistant.quickTroubleshootMsg"},
        {icon: "high_quality", label: "assistant.quickBestQuality", message: "assistant.quickBestQualityMsg"},
        {icon: "playlist_add", label: "assistant.quickBatchDownload", message: "assistant.quickBatchDownloadMsg"},
        {icon: "error_outline", label: "assistant.quickFailedDownload", message: "assistant.quickFailedDownloadMsg"},
        {icon: "music_note", label: "assistant.quickExtractAudio", message: "assistant.quickExtractAudioMsg"},
        {icon: "speed", label: "assistant.quickSpeedUp", message: "assistant.quickSpeedUpMsg"}
    ]

    function submit() {
        const text = input.text.trim()
        if (text.length === 0 || view.busy)
            return
        input.text = ""
        view.model.startNewChat(text)
    }
    function submitFromChip(message: string) {
        if (view.busy)
            return
        input.text = ""
        view.model.startNewChat(message)
    }

    Connections {
        target: view.model
        // The question comes back when it could not start a chat, unless something new was typed.
        function onStartFailed(message: string) {
            if (input.text.length === 0)
                input.restore(message)
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 64
        clip: true
        ScrollBar.vertical: AppScrollBar {}
        ColumnLayout {
            id: column
            x: Math.max(32, (parent.width - width) / 2)
            y: Math.max(32, (view.height - implicitHeight) / 2)
            width: Math.min(720, view.width - 64)
            spacing: 0

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 56
                implicitHeight: 56
                radius: Theme.radius.card
                color: Qt.alpha(Theme.roles.accent, 0.14)
                border.width: 1
                border.color: Qt.alpha(Theme.roles.accent, 0.34)
                AppIcon {
                    anchors.centerIn: parent
                    name: "auto_awesome"
                    size: 24
                    color: Theme.roles.accent
                }
            }
            AppText {
                objectName: "assistant-greeting"
                Layout.topMargin: 24
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: L10n.tr.text(view.model.greetingKey())
                textStyle: Theme.type.headlineSmall
                weight: Font.Bold
                wrapMode: Text.Wrap
            }
            AppText {
                Layout.topMargin: 8
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: L10n.tr.text("assistant.greetingQuestion")
                textStyle: Theme.type.bodyLarge
                color: Theme.roles.textSecondary
                wrapMode: Text.Wrap
            }
            AssistantInputBar {
                id: input
                objectName: "assistant-welcome-input"
                Layout.topMargin: 32
                Layout.fillWidth: true
                hint: L10n.tr.text("assistant.inputHint").replace("{appName}", Theme.brandName)
                busy: view.busy
                onSubmitted: view.submit()
            }
            // The cards in rows 12 apart, each row centred: Flow has no centring.
            Item {
                id: chips
                Layout.topMargin: 32
                Layout.fillWidth: true
                implicitHeight: 0
                onWidthChanged: relayout()
                function relayout() {
                    const cards = []
                    for (let i = 0; i < children.length; ++i)
                        if (children[i].objectName.startsWith("assistant-quick-"))
                            cards.push(children[i])
                    const rows = []
                    let row = []
                    let used = 0
                    for (const card of cards) {
                        const needed = row.length === 0 ? card.implicitWidth : used + 12 + card.implicitWidth
                        if (row.length > 0 && needed > width) {
                            rows.push({cards: row, width: used})
                            row = [card]
                            used = card.implicitWidth
                        } else {
                            row.push(card)
                            used = needed
                        }
                    }
                    if (row.length > 0)
                        rows.push({cards: row, width: used})
                    let y = 0
                    const mirrored = chips.LayoutMirroring.enabled
                    for (const line of rows) {
                        let x = Math.max(0, (width - line.width) / 2)
                        let tallest = 0
                        for (const card of line.cards) {
                            card.x = mirrored ? width - x - card.implicitWidth : x
                            card.y = y
                            x += card.implicitWidth + 12
                            tallest = Math.max(tallest, card.implicitHeight)
                        }
                        y += tallest + 12
                    }
                    implicitHeight = Math.max(0, y - 12)
                }
                Repeater {
                    model: view.actions
                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        required property int index
                        objectName: "assistant-quick-" + index
                        onImplicitWidthChanged: chips.relayout()
                        Component.onCompleted: chips.relayout()
                        implicitWidth: cardRow.implicitWidth + 32
                        implicitHeight: cardRow.implicitHeight + 24
                        radius: Theme.radius.card
                        color: hover.hovered ? Theme.roles.surface3 : Theme.roles.surface2
                        border.width: 1
                        border.color: hover.hovered ? Qt.alpha(Theme.roles.accent, Theme.dark ? 0.44 : 0.34)
                                                    : Qt.alpha(Theme.roles.border, 0.72)
                        Behavior on color { ColorAnimation { duration: 150 } }
                        RowLayout {
                            id: cardRow
                            anchors.centerIn: parent
                            spacing: 8
                            AppIcon {
                                name: card.modelData.icon
                                size: 16
                                color: hover.hovered ? Theme.roles.accent : Theme.roles.textMuted
                            }
                            AppText {
                                text: L10n.tr.text(card.modelData.label)
                                textStyle: Theme.type.bodySmall
                                weight: hover.hovered ? Font.DemiBold : Font.Normal
                                color: hover.hovered ? Theme.roles.text : Theme.roles.textMuted
                            }
                        }
                        HoverHandler {
                            id: hover
                            cursorShape: Qt.PointingHandCursor
                        }
                        TapHandler {
                            onTapped: view.submitFromChip(L10n.tr.text(card.modelData.message))
                        }
                    }
                }
            }
            Rectangle {
                Layout.topMargin: 32
                Layout.fillWidth: true
                implicitHeight: tipRow.implicitHeight + 24
                radius: Theme.radius.card
                color: Theme.roles.surface2
                border.width: 1
                border.color: Qt.alpha(Theme.roles.border, 0.72)
                RowLayout {
                    id: tipRow
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 8
                    AppIcon { name: "info"; size: 16; color: Theme.roles.textMuted }
                    AppText {
                        Layout.fillWidth: true
                        text: L10n.tr.text("assistant.contextTip")
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textMuted
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
