import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Playlists
import Korvel.Theme
import Korvel.Ui

// The playlist sheet's preset picker: a Video and an Audio tab of format
// and quality chips, the save folder, Cancel and Save.
// qmllint disable deferred-property-id unqualified
AppDialog {
    id: dialog
    required property PlaylistPresetSelectorModel model

    objectName: "playlist_preset_selector"
    width: Math.min(460, (parent ? parent.width : 460) - 32)
    height: Math.max(360, Math.min(540, (parent ? parent.height : 540) - 64))
    maximumWidth: 460
    padding: 0
    topPadding: 0
    header: null
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    component Rule: Rectangle {
        Layout.fillWidth: true
        implicitHeight: 0.5
        color: Theme.tone.border
    }
    component ChipSection: Rectangle {
        id: section
        property string title
        required property list<playlistPresetChip> chips
        signal picked(string value)
        Layout.fillWidth: true
        implicitHeight: sectionColumn.implicitHeight + 24
        radius: Theme.radius.card
        color: "transparent"
        border.color: Theme.tone.border
        ColumnLayout {
            id: sectionColumn
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 10
            AppText {
                text: section.title
                textStyle: Theme.type.titleSmall
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: section.chips
                    AppChip {
                        required property playlistPresetChip modelData
                        objectName: modelData.key
                        width: Math.min(132, implicitWidth)
                        height: Math.max(36, implicitHeight)
                        text: modelData.label
                        checkable: true
                        checked: modelData.selected
                        Accessible.role: Accessible.Button
                        onClicked: section.picked(modelData.value)
                    }
                }
            }
        }
    }

    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            Layout.leftMargin: 16
            spacing: 8
            AppIcon { name: "tune"; size: 20; color: Theme.roles.textSecondary }
            AppText {
                Layout.fillWidth: true
                text: L10n.tr.text("home.preset.popoverTitle")
                textStyle: Theme.type.titleMedium
            }
            AppIconButton {
                id: closeButton
                iconName: "close"
                text: L10n.tr.text("common.cancel")
                AppToolTip {
                    visible: closeButton.hovered
                    text: closeButton.text
                }
                onClicked: dialog.model.dismiss()
            }
        }
        Rule {}
        AppTabBar {
            Layout.fillWidth: true
            currentIndex: dialog.model.tabIndex
            onCurrentIndexChanged: dialog.model.tabIndex = currentIndex
            AppTabButton { objectName: "playlist_preset_tab_video"; text: L10n.tr.text("configDialog.video") }
            AppTabButton { objectName: "playlist_preset_tab_audio"; text: L10n.tr.text("configDialog.audio") }
        }
        Rule {}
        Flickable {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: pane.implicitHeight + 24
            ColumnLayout {
                id: pane
                x: 16
                y: 12
                width: parent.width - 32
                spacing: 12
                ChipSection {
                    title: L10n.tr.text("home.preset.format")
                    chips: dialog.model.formatChips
                    onPicked: (value) => dialog.model.pickFormat(value)
                }
                ChipSection {
                    title: L10n.tr.text("home.preset.quality")
                    chips: dialog.model.qualityChips
                    onPicked: (value) => dialog.model.pickQuality(value)
                }
            }
        }
        Rule {}
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 10
            AppIcon { name: "folder"; size: 20; color: Theme.roles.textSecondary }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    text: L10n.tr.text("home.preset.saveLocation")
                    textStyle: Theme.type.labelSmall
                    color: Theme.roles.textMuted
                }
                AppText {
                    id: pathLabel
                    Layout.fillWidth: true
                    text: dialog.model.saveLocationLabel
                    elide: Text.ElideMiddle
                    HoverHandler { id: pathHover }
                    AppToolTip {
                        visible: pathHover.hovered
                        text: dialog.model.saveLocationPath
                    }
                }
            }
            AppIconButton {
                id: folderButton
                iconName: "folder"
                text: L10n.tr.text("home.preset.changeAction")
                AppToolTip {
                    visible: folderButton.hovered
                    text: folderButton.text
                }
                onClicked: dialog.model.pickFolder()
            }
        }
        Rule {}
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            spacing: 8
            Item { Layout.fillWidth: true }
            AppButton {
                variant: "text"
                text: L10n.tr.text("common.cancel")
                onClicked: dialog.model.dismiss()
            }
            AppButton {
                objectName: "playlist_preset_apply_button"
                iconName: "check"
                text: L10n.tr.text("common.save")
                onClicked: dialog.model.save()
            }
        }
    }
}
