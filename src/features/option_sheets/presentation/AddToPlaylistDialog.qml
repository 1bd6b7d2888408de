pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.OptionSheets
import Korvel.Theme
import Korvel.Ui

// Where the chosen downloads go: one of the user's playlists, or a new one
// named here. Escape, a click outside and Cancel leave everything as it was.
// qmllint disable deferred-property-id
AppDialog {
    id: dialog
    required property AddToPlaylistDialogModel model

    objectName: "add-to-playlist-dialog"
    title: L10n.tr.named("playlist.addDialog.title", {count: dialog.model.itemCount})
    maximumWidth: 480
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
        function onNameNeeded() {
            name.forceActiveFocus();
        }
    }

    contentItem: ColumnLayout {
        spacing: 12

        AppBusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.model.loading
        }

        ListView {
            id: playlists
            objectName: "add-to-playlist-list"
            Layout.fillWidth: true
            // Sized by its rows, so that it builds them before it has a height.
            Layout.preferredHeight: Math.min(count * 50, 264)
            visible: count > 0
            clip: true
            spacing: 2
            model: dialog.model.playlists
            T.ScrollBar.vertical: AppScrollBar {}
            delegate: T.ItemDelegate {
                id: entry
                required property playlistChoice modelData
                required property int index
                objectName: "add-to-playlist-entry-" + index
                width: ListView.view.width
                implicitHeight: 48
                enabled: !dialog.model.busy
                leftPadding: 12
                rightPadding: 12
                Accessible.name: modelData.title
                Keys.onReturnPressed: entry.clicked()
                Keys.onEnterPressed: entry.clicked()
                onClicked: dialog.model.addTo(entry.modelData.playlistId)
                contentItem: RowLayout {
                    spacing: 12
                    AppIcon {
                        name: "playlist_play"
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: entry.modelData.title
                        elide: Text.ElideRight
                    }
                    AppText {
                        text: L10n.tr.plural("rightPanel.playlistTab.itemCount", entry.modelData.count,
                                             {count: entry.modelData.count})
                        color: Theme.roles.textMuted
                    }
                }
                background: Rectangle {
                    radius: Theme.radius.button
                    color: entry.hovered || entry.visualFocus ? Theme.roles.surface2 : "transparent"
                    border.width: entry.visualFocus ? 2 : 0
                    border.color: Theme.roles.focus
                }
            }
        }

        AppText {
            Layout.fillWidth: true
            text: L10n.tr.text("playlist.addDialog.createNew")
            textStyle: Theme.type.titleSmall
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppTextField {
                id: name
                objectName: "add-to-playlist-name"
                Layout.fillWidth: true
                label: L10n.tr.text("playlist.addDialog.nameHint")
                enabled: !dialog.model.busy
                focus: true
                onTextEdited: dialog.model.nameEdited()
                Keys.onReturnPressed: dialog.model.createAndAdd(name.text)
                Keys.onEnterPressed: dialog.model.createAndAdd(name.text)
            }
            AppButton {
                objectName: "add-to-playlist-create"
                enabled: !dialog.model.busy
                text: L10n.tr.text("playlist.addDialog.createButton")
                onClicked: dialog.model.createAndAdd(name.text)
            }
        }

        AppText {
            objectName: "add-to-playlist-error"
            Layout.fillWidth: true
            visible: text.length > 0
            text: dialog.model.errorText
            color: Theme.roles.danger
            wrapMode: Text.Wrap
        }
    }

    footer: Flow {
        layoutDirection: Qt.RightToLeft
        padding: 24
        topPadding: 8
        AppButton {
            objectName: "add-to-playlist-cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.model.dismiss()
        }
    }
}
