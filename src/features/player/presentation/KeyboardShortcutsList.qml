import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n

// The shortcuts dialog's groups: a title, then each action with its keys.
ColumnLayout {
    id: list
    // Each group as a title key and its items, each an action key and its keys.
    required property ListModel sections

    spacing: 12
    Repeater {
        model: list.sections
        delegate: ColumnLayout {
            id: section
            required property string titleKey
            required property ListModel items
            Layout.fillWidth: true
            spacing: 4
            AppText {
                font.weight: Font.DemiBold
                text: L10n.tr.text(section.titleKey)
            }
            Repeater {
                model: section.items
                delegate: RowLayout {
                    id: row
                    required property string keys
                    required property string actionKey
                    Layout.fillWidth: true
                    AppText {
                        Layout.fillWidth: true
                        color: Theme.roles.textSecondary
                        text: L10n.tr.text(row.actionKey)
                    }
                    AppText {
                        font.family: "monospace"
                        text: row.keys
                    }
                }
            }
        }
    }
}
