pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The filter drawer: status, platform, watch state and date, and clear all.
Rectangle {
    id: drawer
    objectName: "filter_drawer"
    required property HomeManagerModel manager
    implicitHeight: layout.implicitHeight + 24
    radius: Theme.radius.card
    color: Theme.roles.surface1
    border.width: 1
    border.color: Theme.tone.border

    component ChipSection: ColumnLayout {
        id: section
        property string titleKey
        property var chips: []
        signal picked(var value)
        spacing: 6
        Layout.fillWidth: true
        visible: chips.length > 0
        Text {
            text: L10n.tr.text(section.titleKey)
            font: Theme.type.labelLarge.font
            color: Theme.roles.textSecondary
        }
        Flow {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: section.chips
                delegate: AppChip {
                    required property var modelData
                    text: L10n.tr.text(modelData.labelKey) + (modelData.count !== undefined ? "  " + modelData.count : "")
                    checked: modelData.selected
                    onClicked: section.picked(modelData.value)
                }
            }
        }
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Text {
                Layout.fillWidth: true
                text: L10n.tr.text("downloadFilter.title")
                font: Theme.type.titleSmall.font
                color: Theme.roles.text
            }
            AppButton {
                variant: "text"
                text: L10n.tr.text("downloadFilter.clearAll")
                enabled: drawer.manager.hasActiveFilters
                onClicked: drawer.manager.clearAllFilters()
            }
        }
        ChipSection {
            titleKey: "downloadFilter.statusFilter"
            chips: drawer.manager.statusChips
            onPicked: value => drawer.manager.toggleStatus(value)
        }
        ChipSection {
            titleKey: "sortingRules.platform"
            chips: drawer.manager.platformChips
            onPicked: value => drawer.manager.selectPlatform(value)
        }
        ChipSection {
            titleKey: "watchStatus.filterAll"
            chips: drawer.manager.watchChips
            onPicked: value => drawer.manager.setWatchFilter(value)
        }
        ChipSection {
            titleKey: "home.dateLabel"
            chips: drawer.manager.dateChips
            onPicked: value => drawer.manager.setDateRange(value)
        }
    }
}
