import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.DownloadList
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// A group of the history, opened from its row: the group's title, count and
// play button above its members, listed as the manager lists downloads.
// qmllint disable deferred-property-id
AppDialog {
    id: dialog
    required property PlaylistGroupDialogModel model
    property string viewMode: "list"

    objectName: "download-group-dialog-" + dialog.model.groupKey
    // 32 px clear of the window on every side, within 720..1120 by 480..760.
    readonly property real roomWidth: parent ? parent.width - 64 : 720
    readonly property real roomHeight: parent ? parent.height - 64 : 480
    width: Math.min(roomWidth, Math.max(720, Math.min(1120, roomWidth)))
    height: Math.min(roomHeight, Math.max(480, Math.min(760, roomHeight)))
    padding: 0
    topPadding: 0
    clip: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    onClosed: dialog.model.dismiss()

    Connections {
        target: dialog.model
        function onFinished() {
            dialog.close();
        }
    }

    header: null
    contentItem: ColumnLayout {
        spacing: 0

        // Any pointer released inside counts as the user's own activation.
        TapHandler {
            gesturePolicy: TapHandler.ReleaseWithinBounds
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
            onTapped: dialog.model.noteActivation()
            onCanceled: dialog.model.noteActivation()
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 12

            PlatformIcon {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                platform: dialog.model.platform
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    Layout.fillWidth: true
                    objectName: "download-group-dialog-title"
                    text: dialog.model.title
                    textStyle: Theme.type.titleMedium
                    weight: Font.Bold
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
                AppText {
                    Layout.fillWidth: true
                    text: L10n.tr.plural("rightPanel.playlistTab.itemCount", dialog.model.count,
                                         {count: dialog.model.count})
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textMuted
                    maximumLineCount: 1
                    elide: Text.ElideRight
                }
            }
            AppButton {
                objectName: "download-group-dialog-play"
                enabled: dialog.model.playable
                iconName: "play"
                text: L10n.tr.text("player.play")
                onClicked: dialog.model.play(dialog)
            }
            AppIconButton {
                id: closeButton
                objectName: "download-group-dialog-close"
                iconName: "close"
                text: L10n.tr.text("common.close")
                AppToolTip {
                    visible: closeButton.hovered
                    text: closeButton.text
                }
                onClicked: dialog.model.dismiss()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.tone.border
        }

        DownloadListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: dialog.model.list
            viewMode: dialog.viewMode
        }
    }
}
