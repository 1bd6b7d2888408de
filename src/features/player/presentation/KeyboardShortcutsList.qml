import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n

// The shortcuts dialog's groups: a title, then each action with its keys.
ColumnLayout {
    id: list
    // Each as {title: key, items: [[keys, key], ...]}.
    required property var sections

    spacing: 12
    Repeater {
        model: list.sections
        delegate: ColumnLayout {
            id: section
            required property var modelData
            Layout.fillWidth: true
            spacing: 4
            AppText {
                font.weight: Font.DemiBold
                text: L10n.tr.text(section.modelData.title)
            }
            Repeater {
                model: section.modelData.items
                delegate: RowLayout {
                    id: row
                    required property var modelData
                    Layout.fillWidth: true
                    AppText {
                        Layout.fillWidth: true
                        color: Theme.roles.textSecondary
                        text: L10n.tr.text(row.modelData[1])
                    }
                    AppText {
                        font.family: "monospace"
                        text: row.modelData[0]
                    }
                }
            }
        }
    }
}
