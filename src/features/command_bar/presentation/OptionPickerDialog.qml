import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// The compact list choice of the preset popover (formats).
CommandBarDialog {
    id: dialog
    required property OptionPickerModel model

    objectName: "preset-option-picker"
    maximumWidth: Math.min(420, (parent ? parent.width : 420) - 64)
    minimumWidth: Math.min(320, maximumWidth)
    padding: 0
    topPadding: 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    background: Rectangle {
        radius: dialog.model.popoverRadius
        color: Theme.roles.surface1
        border.width: 1
        border.color: Theme.roles.outline
    }

    header: Item {
        implicitHeight: 56
        Rectangle {
            id: mark
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 28
            height: 28
            radius: 6
            color: Theme.withAlpha(Theme.roles.accent, 0.14)
            CommandBarIcon { anchors.centerIn: parent; name: "tune"; size: 16; color: Theme.roles.accent }
        }
        Text {
            x: mark.x + mark.width + 12
            width: parent.width - x - 56
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.model.title
            elide: Text.ElideRight
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 16
            font.weight: Font.Bold
        }
        AppIconButton {
            objectName: "preset-option-picker-close"
            x: parent.width - width - 8
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            iconSize: 16
            Accessible.name: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.tone.border }
    }

    contentItem: ListView {
        id: list
        implicitHeight: Math.min(380, contentHeight)
        implicitWidth: 420
        clip: true
        model: dialog.model.options
        delegate: Rectangle {
            id: row
            required property optionPickerEntry modelData
            required property int index
            readonly property bool selected: modelData.selected
            readonly property color tone: modelData.warning ? Theme.tone.warning : Theme.roles.accent
            objectName: "preset-option-" + index
            width: ListView.view.width
            height: Math.max(50, column.implicitHeight + 16)
            color: selected ? Theme.withAlpha(tone, 0.10) : mouse.containsMouse ? Theme.withAlpha(Theme.roles.accent, 0.05) : "transparent"
            border.width: selected ? 1 : 0
            border.color: tone
            Behavior on color { enabled: !Theme.animationsDisabled; ColorAnimation { duration: 120 } }
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData.label
            Accessible.checked: selected
            Accessible.onPressAction: dialog.model.choose(row.index)

            Rectangle {
                id: ring
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: 9
                color: "transparent"
                border.width: row.selected ? 5 : 1.5
                border.color: row.selected ? row.tone : Theme.roles.textMuted
            }
            CommandBarIcon {
                id: optionIcon
                x: ring.x + ring.width + 18
                anchors.verticalCenter: parent.verticalCenter
                visible: row.modelData.icon.length > 0
                name: row.modelData.icon
                size: 16
                color: row.selected ? row.tone : Theme.roles.textMuted
            }
            Column {
                id: column
                x: optionIcon.x + (optionIcon.visible ? optionIcon.width + 10 : 0)
                width: row.width - x - 16 - (badge.visible ? badge.width + 8 : 0)
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    width: parent.width
                    text: row.modelData.label
                    elide: Text.ElideRight
                    color: Theme.roles.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: row.selected ? Font.Bold : Font.Medium
                }
                Text {
                    visible: row.modelData.description.length > 0
                    width: parent.width
                    text: row.modelData.description
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    color: row.modelData.warning ? Theme.tone.warningText : Theme.roles.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                }
            }
            Rectangle {
                id: badge
                visible: row.modelData.badge.length > 0
                x: row.width - width - 16
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 12
                height: 20
                radius: 10
                color: row.selected ? row.tone : Theme.withAlpha(Theme.roles.textMuted, 0.18)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: row.modelData.badge
                    color: row.selected ? Theme.roles.onAccent : Theme.roles.textSecondary
                    font.family: Theme.fontFamily
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                }
            }
            Rectangle {
                visible: row.index > 0
                x: 56
                width: row.width - 56
                height: 1
                color: Theme.tone.border
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: dialog.model.choose(row.index)
            }
        }
    }
}
