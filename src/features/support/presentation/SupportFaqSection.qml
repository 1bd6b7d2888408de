import QtQuick
import QtQuick.Layouts
import Korvel.Support
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The FAQ: a search, the category chips and the questions, one open at a time.
ColumnLayout {
    id: section
    // The delegates and page components below read this view by id.
    // qmllint disable unqualified
    required property SupportFaqModel faq
    // The row another view asked to open, so the page can scroll to it.
    signal highlightedRowReady(Item row)

    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        AppText {
            Layout.fillWidth: true
            text: L10n.tr.text("support.faqTitle")
            textStyle: Theme.type.titleMedium
            weight: Font.Bold
        }
        AppText {
            objectName: "support-faq-count"
            text: section.faq.headerText
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
    }
    AppTextField {
        id: search
        objectName: "support-faq-search"
        Layout.fillWidth: true
        label: L10n.tr.text("support.faqSearchHint")
        text: section.faq.query
        onTextEdited: section.faq.query = text
        Accessible.name: L10n.tr.text("support.faqSearchHint")
    }
    Flow {
        Layout.fillWidth: true
        spacing: 8
        Repeater {
            model: section.faq.chips
            delegate: AppChip {
                id: chip
                required property supportFaqChip modelData
                objectName: "support-faq-chip-" + chip.modelData.category
                text: chip.modelData.label + "  " + chip.modelData.count
                checked: chip.modelData.selected
                opacity: chip.modelData.dimmed ? 0.4 : 1
                onClicked: section.faq.selectCategory(chip.modelData.category)
            }
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: section.faq.noMatchText.length > 0
        spacing: 8
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "search_off"
            size: 28
        }
        AppText {
            objectName: "support-faq-no-match"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: section.faq.noMatchText
            textFormat: Text.PlainText
            color: Theme.roles.textSecondary
            wrapMode: Text.Wrap
        }
    }
    Repeater {
        model: section.faq.rows
        delegate: ColumnLayout {
            id: entry
            required property supportFaqRow modelData
            Layout.fillWidth: true
            spacing: 6
            Component.onCompleted: if (entry.modelData.highlighted) section.highlightedRowReady(entry)

            AppText {
                Layout.topMargin: 8
                visible: entry.modelData.heading.length > 0
                text: entry.modelData.heading
                textStyle: Theme.type.labelSmall
                weight: Font.Bold
                color: Theme.tone.metaText
            }
            Rectangle {
                objectName: "support-faq-row-" + entry.modelData.key
                Layout.fillWidth: true
                implicitHeight: rowColumn.implicitHeight + 24
                radius: Theme.radius.card
                color: Theme.roles.surface1
                border.width: 1
                border.color: entry.modelData.expanded ? Qt.alpha(Theme.roles.accent, 0.55) : Theme.roles.border
                Behavior on border.color { ColorAnimation { duration: 200 } }

                TapHandler {
                    onTapped: section.faq.toggle(entry.modelData.key)
                }
                ColumnLayout {
                    id: rowColumn
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 12
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        AppIcon {
                            name: "help_outline"
                            size: 18
                            color: entry.modelData.expanded ? Theme.roles.accent : Theme.roles.textMuted
                        }
                        AppText {
                            Layout.fillWidth: true
                            text: entry.modelData.question
                            textFormat: Text.PlainText
                            weight: Font.DemiBold
                            wrapMode: Text.Wrap
                        }
                        AppIcon {
                            name: "expand_more"
                            size: 20
                            rotation: entry.modelData.expanded ? 180 : 0
                        }
                    }
                    TextEdit {
                        objectName: "support-faq-answer"
                        Layout.fillWidth: true
                        Layout.leftMargin: 28
                        visible: entry.modelData.expanded
                        text: entry.modelData.answer
                        textFormat: TextEdit.PlainText
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font: Theme.type.bodySmall.font
                        color: Theme.roles.textSecondary
                        selectionColor: Theme.roles.selectedBackground
                    }
                }
            }
        }
    }
}
