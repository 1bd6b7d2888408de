pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// The sorting rules in the order they are tried: each can be switched,
// edited, deleted after a question and dragged to a new place.
Rectangle {
    id: screen
    required property SortingRulesScreenModel model
    // The rule the delete question is about.
    property int pendingDelete: -1

    objectName: "sorting-rules-screen"
    color: Theme.dark ? Theme.palette.darkBg : Theme.palette.lightBase

    Connections {
        target: screen.model
        function onSaveFailed() {
            AppSnackBar.error(L10n.tr.text("sortingRules.saveFailed"));
        }
    }

    Item {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 52
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 1
            color: Theme.dark ? Theme.palette.homeDarkBorderStrong : Theme.roles.border
        }
        AppText {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.right: addButton.left
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.text("sortingRules.title")
            textStyle: Theme.type.titleMedium
            elide: Text.ElideRight
        }
        AppButton {
            id: addButton
            objectName: "sorting-rules-add"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            iconName: "add"
            text: L10n.tr.text("sortingRules.addRule")
            onClicked: screen.model.add(screen)
        }
    }

    ColumnLayout {
        objectName: "sorting-rules-empty"
        visible: screen.model.count === 0
        anchors.centerIn: parent
        width: Math.min(420, parent.width - 48)
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 72
            height: 72
            radius: 36
            color: Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.12)
            AppIcon {
                anchors.centerIn: parent
                name: "low_priority"
                size: 32
                color: Theme.roles.accent
            }
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text("sortingRules.emptyTitle")
            textStyle: Theme.type.titleMedium
            wrapMode: Text.Wrap
        }
        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text("sortingRules.emptySubtitle")
            color: Theme.roles.textSecondary
            wrapMode: Text.Wrap
        }
        AppButton {
            objectName: "sorting-rules-empty-add"
            Layout.alignment: Qt.AlignHCenter
            iconName: "add"
            text: L10n.tr.text("sortingRules.addRule")
            onClicked: screen.model.add(screen)
        }
    }

    ColumnLayout {
        visible: screen.model.count > 0
        anchors.top: bar.bottom
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 16
        width: Math.min(980, parent.width - 32)
        spacing: 12

        AppText {
            objectName: "sorting-rules-hint"
            Layout.fillWidth: true
            text: L10n.tr.text("sortingRules.hint")
            color: Theme.roles.textSecondary
            wrapMode: Text.Wrap
        }

        ListView {
            id: list
            objectName: "sorting-rules-list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            // A press on a handle drags its card, not the list.
            property int handlesHovered: 0
            interactive: handlesHovered === 0
            T.ScrollBar.vertical: AppScrollBar {}
            model: DelegateModel {
                id: visualModel
                model: screen.model
                delegate: DropArea {
                    id: slot
                    required property int index
                    required property string ruleId
                    required property string name
                    required property string summary
                    required property bool enabled
                    readonly property int visualIndex: DelegateModel.itemsIndex
                    width: list.width
                    height: card.height
                    onEntered: function (drag) {
                        const from = drag.source.slotIndex;
                        if (from !== undefined && from !== slot.visualIndex)
                            visualModel.items.move(from, slot.visualIndex);
                    }

                    RuleCardFrame {
                        id: card
                        objectName: "sorting-rule-card-" + slot.ruleId
                        slotIndex: slot.visualIndex
                        width: slot.width
                        anchors.verticalCenter: parent.verticalCenter
                        Drag.active: dragger.active
                        Drag.source: card
                        Drag.hotSpot.x: width / 2
                        Drag.hotSpot.y: height / 2
                        states: State {
                            when: dragger.active
                            ParentChange {
                                target: card
                                parent: list
                            }
                            AnchorChanges {
                                target: card
                                anchors.verticalCenter: undefined
                            }
                        }

                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 8
                            anchors.rightMargin: 8
                            spacing: 12

                            AppIcon {
                                objectName: "sorting-rule-handle"
                                name: "drag"
                                size: 20
                                HoverHandler {
                                    cursorShape: Qt.SizeVerCursor
                                    onHoveredChanged: list.handlesHovered += hovered ? 1 : -1
                                }
                                DragHandler {
                                    id: dragger
                                    target: card
                                    xAxis.enabled: false
                                    // The list would take the vertical drag as a flick.
                                    grabPermissions: PointerHandler.CanTakeOverFromAnything
                                    property int from: -1
                                    onActiveChanged: {
                                        if (active) {
                                            from = slot.visualIndex;
                                        } else if (from >= 0) {
                                            screen.model.move(from, slot.visualIndex);
                                            from = -1;
                                        }
                                    }
                                }
                            }
                            Rectangle {
                                width: 36
                                height: 36
                                radius: Theme.radius.button
                                color: slot.enabled ? Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.14) : Qt.rgba(Theme.roles.textMuted.r, Theme.roles.textMuted.g, Theme.roles.textMuted.b, 0.14)
                                AppIcon {
                                    anchors.centerIn: parent
                                    name: "low_priority"
                                    size: 20
                                    color: slot.enabled ? Theme.roles.accent : Theme.roles.textMuted
                                }
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppText {
                                    Layout.fillWidth: true
                                    text: slot.name
                                    textFormat: Text.PlainText
                                    weight: Font.DemiBold
                                    color: slot.enabled ? Theme.roles.text : Theme.roles.textMuted
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                AppText {
                                    objectName: "sorting-rule-summary"
                                    Layout.fillWidth: true
                                    visible: slot.summary.length > 0
                                    text: slot.summary
                                    textFormat: Text.PlainText
                                    color: Theme.roles.textSecondary
                                    textStyle: Theme.type.bodySmall
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                            }
                            BrandSwitch {
                                objectName: "sorting-rule-switch"
                                checked: slot.enabled
                                onToggled: screen.model.toggle(slot.index)
                            }
                            AppIconButton {
                                id: editButton
                                objectName: "sorting-rule-edit"
                                iconName: "edit"
                                text: L10n.tr.text("common.edit")
                                AppToolTip {
                                    visible: editButton.hovered
                                    text: editButton.text
                                }
                                onClicked: screen.model.edit(slot.index, screen)
                            }
                            AppIconButton {
                                id: deleteButton
                                objectName: "sorting-rule-delete"
                                iconName: "delete"
                                danger: true
                                text: L10n.tr.text("common.delete")
                                AppToolTip {
                                    visible: deleteButton.hovered
                                    text: deleteButton.text
                                }
                                onClicked: {
                                    screen.pendingDelete = slot.index;
                                    deleteQuestion.message = L10n.tr.named("sortingRules.deleteConfirm", {name: slot.name});
                                    deleteQuestion.open();
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    component RuleCardFrame: Rectangle {
        property int slotIndex
        height: 64
        radius: Theme.radius.card
        color: Theme.dark ? Theme.palette.darkElevated : Theme.scheme.surface
        border.width: 1
        border.color: Theme.roles.border
    }

    AppConfirmDialog {
        id: deleteQuestion
        objectName: "sorting-rule-delete-question"
        title: L10n.tr.text("sortingRules.deleteTitle")
        cancelLabel: L10n.tr.text("sortingRules.cancel")
        confirmLabel: L10n.tr.text("sortingRules.delete")
        onAnswered: function (confirmed) {
            if (confirmed)
                screen.model.remove(screen.pendingDelete);
            screen.pendingDelete = -1;
        }
    }
}
