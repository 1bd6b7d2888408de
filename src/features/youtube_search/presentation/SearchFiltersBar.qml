import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The results' three filters (sort, duration, upload date) as chips in one
// pill, each opening a dialog of its choices, and a clear button while any
// is off its default. The owner holds the filters.
// The linter of Qt 6.4 takes the ids of this file as unknown inside a delegate.
// qmllint disable unqualified
Flickable {
    id: bar
    // {key, icon, labelKey, active, titleKey, choiceKeys, selected} each.
    property var chips: []
    property bool anyActive: false
    signal chosen(int chip, int choice)
    signal cleared()

    implicitHeight: row.implicitHeight
    contentWidth: row.implicitWidth
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Row {
        id: row
        spacing: 8
        Rectangle {
            width: chipRow.implicitWidth + 8
            height: chipRow.implicitHeight + 8
            radius: height / 2
            color: Theme.roles.surface2
            border.color: Theme.tone.border
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 4
                Repeater {
                    model: bar.chips
                    delegate: AppChip {
                        id: chip
                        required property var modelData
                        required property int index
                        objectName: modelData.key
                        checkable: false
                        checked: modelData.active
                        text: L10n.tr.text(modelData.labelKey)
                        leading: AppIcon {
                            name: chip.modelData.icon
                            size: 16
                            color: chip.checked ? Theme.roles.selectedForeground : Theme.roles.textSecondary
                        }
                        Behavior on opacity { NumberAnimation { duration: 160 } }
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.checked: checked
                        onClicked: {
                            choices.chip = index;
                            choices.open();
                        }
                    }
                }
            }
        }
        AppButton {
            objectName: "youtube-filter-clear"
            visible: bar.anyActive
            anchors.verticalCenter: parent.verticalCenter
            variant: "text"
            iconName: "close"
            text: L10n.tr.text("common.clear")
            onClicked: bar.cleared()
        }
    }

    AppDialog {
        id: choices
        objectName: "youtube-filter-dialog"
        property int chip: -1
        readonly property var current: chip >= 0 && chip < bar.chips.length ? bar.chips[chip] : null
        maximumWidth: 420
        minimumWidth: 280
        closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
        title: current ? L10n.tr.text(current.titleKey) : ""
        contentItem: ColumnLayout {
            spacing: 0
            Repeater {
                model: choices.current ? choices.current.choiceKeys : []
                delegate: AppRadioButton {
                    required property string modelData
                    required property int index
                    objectName: "youtube-filter-choice-" + index
                    Layout.fillWidth: true
                    text: L10n.tr.text(modelData)
                    checked: choices.current !== null && index === choices.current.selected
                    onClicked: {
                        const chip = choices.chip;
                        choices.close();
                        bar.chosen(chip, index);
                    }
                }
            }
        }
    }
}
