pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The members of the open playlist in their order; a user playlist's rows
// move up and down and leave the playlist (the downloads themselves stay).
Item {
    id: body
    objectName: "playlist_member_list"
    required property HomePlaylistLibrary playlists

    ListView {
        id: list
        objectName: "playlist_members"
        anchors.fill: parent
        clip: true
        spacing: 2
        model: body.playlists.members
        ScrollBar.vertical: AppScrollBar {}

        delegate: Rectangle {
            id: row
            required property int index
            required property real downloadId
            required property string title
            required property string filename
            required property string platform
            required property string statusName
            readonly property string statusText: L10n.tr.text("downloadStatus." + (statusName === "downloading" ? "active" : statusName))
            width: ListView.view.width
            height: 52
            radius: 6
            color: index % 2 ? Theme.roles.surface1 : "transparent"

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 8
                spacing: 8
                AppText {
                    Layout.preferredWidth: 28
                    text: String(row.index + 1)
                    color: Theme.roles.textMuted
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    AppText {
                        Layout.fillWidth: true
                        text: row.title || row.filename
                        elide: Text.ElideRight
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: row.platform && row.statusText ? row.platform + " \u00B7 " + row.statusText : row.platform + row.statusText
                        color: Theme.roles.textMuted
                        font.pixelSize: 12
                        elide: Text.ElideRight
                    }
                }
                AppIconButton {
                    objectName: "playlist_member_up_" + row.index
                    visible: body.playlists.selectedIsUser
                    enabled: row.index > 0
                    iconName: "arrow_upward"
                    text: L10n.tr.text("playlist.rowMenu.moveUp")
                    onClicked: body.playlists.moveMember(row.downloadId, -1, body)
                }
                AppIconButton {
                    objectName: "playlist_member_down_" + row.index
                    visible: body.playlists.selectedIsUser
                    enabled: row.index < list.count - 1
                    iconName: "arrow_downward"
                    text: L10n.tr.text("playlist.rowMenu.moveDown")
                    onClicked: body.playlists.moveMember(row.downloadId, 1, body)
                }
                AppIconButton {
                    objectName: "playlist_member_remove_" + row.index
                    visible: body.playlists.selectedIsUser
                    iconName: "close"
                    text: L10n.tr.text("common.delete")
                    onClicked: body.playlists.removeMember(row.downloadId, body)
                }
            }
        }
    }

    AppStateView {
        anchors.fill: parent
        visible: list.count === 0
        iconName: "playlist_play"
        title: L10n.tr.text("rightPanel.playlistTab.empty")
        message: body.playlists.selectedIsUser ? L10n.tr.text("playlist.manage.emptyDescription") : ""
    }
}
