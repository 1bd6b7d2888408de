pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The finished downloads to take a file from: one for the input, several for
// the batch. The picker's model holds the files, the search and the choice.
AppDialog {
    id: dialog
    objectName: "studio-home-picker"
    required property StudioHomePickerModel picker
    signal chosen(var paths)
    maximumWidth: 508
    title: L10n.tr.text("studio.homePicker.title") + "  ·  " + picker.offeredCount

    // qmllint disable deferred-property-id
    contentItem: Item {
      implicitWidth: 460
      implicitHeight: 400
      Column {
        anchors.fill: parent
        spacing: 8
        AppTextField {
            id: search
            objectName: "studio-home-search"
            width: parent.width
            label: L10n.tr.text("studio.homePicker.searchHint")
            text: dialog.picker.query
            onTextChanged: dialog.picker.query = text
            AppIconButton {
                visible: dialog.picker.query.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                Accessible.name: L10n.tr.text("common.clear")
                onClicked: search.text = ""
            }
        }
        ListView {
            id: list
            objectName: "studio-home-list"
            visible: count > 0
            width: parent.width
            height: 400 - search.height - 8
            clip: true
            model: dialog.picker
            ScrollBar.vertical: AppScrollBar {}
            delegate: ItemDelegate {
                id: entry
                required property int index
                required property string path
                required property string name
                required property string detail
                required property string kindIcon
                required property bool selected
                objectName: "studio-home-row-" + index
                width: list.width
                height: 52
                background: Rectangle {
                    color: entry.selected ? Theme.withAlpha(Theme.roles.accent, 0.1)
                         : entry.hovered ? Theme.tone.surface2 : "transparent"
                    radius: 8
                }
                contentItem: Row {
                    spacing: 10
                    AppIcon {
                        visible: dialog.picker.multi
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.selected ? "check_circle" : "radio_button_unchecked"
                        size: 20
                        color: entry.selected ? Theme.roles.accent : Theme.roles.textMuted
                    }
                    AppIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.kindIcon
                        size: 22
                        color: Theme.roles.accent
                    }
                    Column {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - (dialog.picker.multi ? 72 : 42)
                        AppText {
                            width: parent.width
                            elide: Text.ElideRight
                            text: entry.name
                            weight: Font.Medium
                        }
                        AppText {
                            width: parent.width
                            text: entry.detail
                            textStyle: Theme.type.bodySmall
                            color: Theme.roles.textMuted
                        }
                    }
                }
                onClicked: {
                    if (dialog.picker.multi) {
                        dialog.picker.toggle(entry.index)
                    } else {
                        dialog.chosen([entry.path])
                        dialog.close()
                    }
                }
            }
        }
        AppText {
            objectName: "studio-home-no-match"
            visible: list.count === 0
            width: parent.width
            topPadding: 40
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.tr.named("studio.homePicker.noMatch", {query: dialog.picker.query})
            color: Theme.roles.textMuted
        }
      }
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 12
        spacing: 8
        AppButton {
            objectName: "studio-home-add"
            visible: dialog.picker.multi
            enabled: dialog.picker.selectedCount > 0
            text: dialog.picker.selectedCount > 0
                  ? L10n.tr.named("studio.homePicker.addCount", {count: dialog.picker.selectedCount})
                  : L10n.tr.text("studio.add")
            onClicked: {
                dialog.chosen(dialog.picker.selectedPaths())
                dialog.close()
            }
        }
        AppButton {
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
        AppButton {
            visible: dialog.picker.multi && dialog.picker.selectedCount > 0
            variant: "text"
            text: L10n.tr.text("common.clear")
            onClicked: dialog.picker.clearSelection()
        }
    }
    onOpened: search.forceActiveFocus()
    // qmllint enable deferred-property-id
}
