import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Playlists
import Korvel.Theme
import Korvel.Ui

// One video of the playlist table: 48 px, tinted while selected; a tap
// toggles a selectable video and does nothing on another.
Rectangle {
    id: row
    required property playlistSheetRow entry
    property bool pinned: false
    signal toggled
    signal presetAsked

    readonly property bool selectable: row.entry.selectable
    objectName: row.pinned ? "playlist_pinned_row" : "playlist_row_" + row.entry.id
    implicitHeight: row.pinned ? 56 : 48
    color: row.entry.selected ? Theme.roles.selectedBackground : "transparent"

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.5
        color: Theme.tone.border
    }
    MouseArea {
        anchors.fill: parent
        enabled: row.selectable
        cursorShape: row.selectable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: row.toggled()
    }
    RowLayout {
        anchors.fill: parent
        anchors.rightMargin: 8
        spacing: 0
        Item {
            Layout.preferredWidth: 52
            Layout.fillHeight: true
            AppCheckBox {
                anchors.centerIn: parent
                objectName: "playlist_row_check_" + row.entry.id
                enabled: row.selectable
                checked: row.entry.selected
                onToggled: row.toggled()
            }
        }
        AppText {
            Layout.preferredWidth: 42
            Layout.alignment: Qt.AlignVCenter
            visible: !row.pinned
            text: row.entry.position
            color: Theme.roles.textMuted
            textStyle: Theme.type.bodySmall
        }
        PlaylistThumbnail {
            Layout.preferredWidth: 76
            Layout.preferredHeight: 42
            url: row.entry.thumbnail
        }
        ColumnLayout {
            id: titleCell
            Layout.fillWidth: true
            Layout.leftMargin: 12
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                AppText {
                    Layout.fillWidth: true
                    text: row.entry.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: row.selectable ? Theme.roles.text : Theme.roles.textMuted
                }
                AppText {
                    visible: !row.selectable && !row.pinned
                    Layout.maximumWidth: titleCell.width * 0.45
                    text: row.entry.reason
                    elide: Text.ElideRight
                    color: Theme.roles.danger
                    textStyle: Theme.type.bodySmall
                }
                Rectangle {
                    visible: row.entry.current || row.pinned
                    objectName: "playlist_current_video_" + row.entry.id
                    implicitWidth: currentLabel.implicitWidth + 12
                    implicitHeight: currentLabel.implicitHeight + 4
                    radius: 4
                    color: Theme.tone.surface2
                    border.color: Theme.roles.accent
                    AppText {
                        id: currentLabel
                        anchors.centerIn: parent
                        text: L10n.tr.text("youtubePlaylist.currentVideo")
                        color: Theme.roles.accent
                        textStyle: Theme.type.labelSmall
                    }
                }
            }
            AppText {
                visible: row.pinned
                Layout.fillWidth: true
                text: row.entry.secondLine
                elide: Text.ElideRight
                color: row.selectable ? Theme.roles.textMuted : Theme.roles.danger
                textStyle: Theme.type.bodySmall
            }
        }
        AppText {
            Layout.preferredWidth: 180
            Layout.leftMargin: 12
            Layout.alignment: Qt.AlignVCenter
            text: row.entry.channel
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.roles.textSecondary
            textStyle: Theme.type.bodySmall
        }
        AppIconButton {
            id: presetButton
            objectName: "playlist_row_preset_menu_" + row.entry.id
            enabled: !row.pinned || row.selectable
            iconName: "settings"
            text: L10n.tr.text("playlistExecution.advancedOptions")
            AppToolTip {
                visible: presetButton.hovered
                text: presetButton.text
            }
            onClicked: row.presetAsked()
        }
    }
}
