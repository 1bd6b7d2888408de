import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// The quality choice of the preset popover, with the manual, recommended and
// resolution badges.
CommandBarDialog {
    id: dialog
    required property OptionPickerModel model
    readonly property optionPickerFrame frame: model.frameFor(parent ? parent.width : 800, parent ? parent.height : 600)

    objectName: "preset-quality-picker"
    maximumWidth: Math.min(frame.maxWidth, (parent ? parent.width : 480) - 2 * frame.horizontalInset)
    minimumWidth: Math.min(360, maximumWidth)
    height: Math.min(implicitHeight, frame.maxHeight)
    padding: 16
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
        radius: Theme.radius.card
        color: Theme.roles.surface1
        border.width: 1.2
        border.color: Theme.roles.outline
    }

    header: Item {
        implicitHeight: 60
        CommandBarIcon {
            id: bars
            x: 18
            anchors.verticalCenter: parent.verticalCenter
            name: "bars"
            size: 20
            color: Theme.roles.accent
        }
        Text {
            x: bars.x + bars.width + 12
            width: parent.width - x - 56
            anchors.verticalCenter: parent.verticalCenter
            text: dialog.model.title
            elide: Text.ElideRight
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 20
            font.weight: Font.Bold
        }
        AppIconButton {
            objectName: "preset-quality-picker-close"
            x: parent.width - width - 10
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            iconSize: 16
            Accessible.name: L10n.tr.text("common.close")
            onClicked: dialog.close()
        }
    }

    contentItem: Flickable {
        implicitHeight: box.height
        implicitWidth: 448
        contentHeight: box.height
        clip: true
        Rectangle {
            id: box
            width: parent.width
            height: rows.height
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Theme.tone.border
            Column {
                id: rows
                width: parent.width
                Repeater {
                    model: dialog.model.options
                    delegate: Rectangle {
                        id: row
                        required property optionPickerEntry modelData
                        required property int index
                        readonly property bool selected: modelData.selected
                        objectName: "preset-quality-option-" + index
                        width: rows.width
                        height: modelData.description.length > 0 ? 54 : 44
                        radius: 6
                        color: selected ? Theme.withAlpha(Theme.roles.accent, 0.10)
                             : mouse.containsMouse ? Theme.withAlpha(Theme.roles.accent, 0.05) : "transparent"
                        border.width: selected ? 1.4 : 0
                        border.color: Theme.roles.accent
                        Behavior on color { enabled: !Theme.animationsDisabled; ColorAnimation { duration: 150 } }
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: modelData.label
                        Accessible.checked: selected
                        Accessible.onPressAction: dialog.model.choose(row.index)

                        Rectangle {
                            id: mark
                            x: 14
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            radius: 9
                            color: row.selected ? Theme.roles.accent : "transparent"
                            border.width: row.selected ? 0 : 1.5
                            border.color: Theme.roles.textMuted
                            Rectangle {
                                visible: row.selected
                                anchors.centerIn: parent
                                width: 6
                                height: 6
                                radius: 3
                                color: Theme.roles.onAccent
                            }
                        }
                        Column {
                            x: mark.x + mark.width + 18
                            width: row.width - x - 100
                            anchors.verticalCenter: parent.verticalCenter
                            Text {
                                width: parent.width
                                text: row.modelData.label
                                elide: Text.ElideRight
                                color: Theme.roles.text
                                font.family: Theme.fontFamily
                                font.pixelSize: 14
                                font.weight: Font.Bold
                            }
                            Text {
                                visible: row.modelData.description.length > 0
                                width: parent.width
                                text: row.modelData.description
                                elide: Text.ElideRight
                                color: Theme.roles.textSecondary
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                            }
                        }
                        Row {
                            x: row.width - width - 14
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            CommandBarIcon {
                                visible: row.modelData.badgeKind === "help" || row.modelData.badgeKind === "recommended"
                                anchors.verticalCenter: parent.verticalCenter
                                name: row.modelData.badgeKind === "help" ? "help" : "star"
                                size: 14
                                color: row.modelData.badgeKind === "recommended" ? Theme.roles.accent : Theme.roles.textMuted
                                MouseArea {
                                    id: helpMouse
                                    anchors.fill: parent
                                    hoverEnabled: row.modelData.badgeKind === "help"
                                }
                                AppToolTip {
                                    visible: helpMouse.containsMouse
                                    text: L10n.tr.text("home.preset.qualityAskSubtitle")
                                }
                            }
                            Text {
                                visible: row.modelData.badgeKind === "recommended"
                                anchors.verticalCenter: parent.verticalCenter
                                text: row.modelData.badge
                                color: Theme.roles.accent
                                font.family: Theme.fontFamily
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                            }
                            Rectangle {
                                visible: row.modelData.badgeKind === "tag"
                                width: tagText.implicitWidth + 10
                                height: 18
                                radius: 4
                                color: Theme.withAlpha(Theme.roles.textMuted, 0.18)
                                Text {
                                    id: tagText
                                    anchors.centerIn: parent
                                    text: row.modelData.badge
                                    color: Theme.roles.textSecondary
                                    font.family: Theme.fontFamily
                                    font.pixelSize: 11
                                    font.weight: Font.Bold
                                }
                            }
                        }
                        Rectangle {
                            visible: row.index < dialog.model.options.length - 1
                            anchors.bottom: parent.bottom
                            width: parent.width
                            height: 1
                            color: Theme.tone.border
                        }
                        MouseArea {
                            id: mouse
                            anchors.fill: parent
                            z: -1
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: dialog.model.choose(row.index)
                        }
                    }
                }
            }
        }
    }
}
