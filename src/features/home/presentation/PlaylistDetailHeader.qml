pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Korvel.Home
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The band above an open playlist: back, its title with its kind and count,
// and its actions (add items, play, rename and delete for user playlists).
// Below 720 px the actions take a row of their own.
Rectangle {
    id: band
    objectName: "playlist_detail_header"
    required property HomePlaylistLibrary playlists
    readonly property bool compact: width < 720

    implicitHeight: layout.implicitHeight + 20
    color: "transparent"

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.roles.border
    }

    GridLayout {
        id: layout
        anchors.fill: parent
        anchors.bottomMargin: 12
        anchors.topMargin: 8
        columns: band.compact ? 1 : 2
        columnSpacing: 12
        rowSpacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppIconButton {
                id: back
                objectName: "playlist_back"
                implicitWidth: 38
                implicitHeight: 38
                iconName: "arrow_back"
                iconSize: 18
                text: L10n.tr.text("common.back")
                AppToolTip {
                    visible: back.hovered
                    text: back.text
                }
                onClicked: band.playlists.close()
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                AppText {
                    objectName: "playlist_detail_title"
                    Layout.fillWidth: true
                    text: band.playlists.selectedTitle
                    font.pixelSize: 16
                    font.weight: Font.DemiBold
                    maximumLineCount: band.compact ? 4 : 2
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                AppText {
                    Layout.fillWidth: true
                    text: L10n.tr.text(band.playlists.selectedKindLabelKey) + "  \u00B7  "
                          + L10n.tr.plural("rightPanel.playlistTab.itemCount", band.playlists.selectedCount,
                                           {count: band.playlists.selectedCount})
                    color: Theme.roles.textMuted
                    elide: Text.ElideRight
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
            spacing: 8
            AppButton {
                objectName: "playlist_add_items"
                visible: band.playlists.selectedIsUser
                variant: "text"
                iconName: "playlist_add"
                text: L10n.tr.text("playlist.manage.addItemsButton")
                onClicked: band.playlists.addDownloads(band)
            }
            AppButton {
                objectName: "playlist_play"
                enabled: band.playlists.selectedPlayable
                variant: "outlined"
                iconName: "play"
                text: L10n.tr.text("player.play")
                onClicked: band.playlists.play(band)
            }
            AppIconButton {
                id: more
                objectName: "playlist_more"
                visible: band.playlists.selectedIsUser
                iconName: "more"
                text: L10n.tr.text("common.more")
                AppToolTip {
                    visible: more.hovered
                    text: more.text
                }
                onClicked: moreMenu.open()
                AppMenu {
                    id: moreMenu
                    y: more.height
                    AppMenuItem {
                        objectName: "playlist_rename"
                        text: L10n.tr.text("batchOps.rename")
                        onTriggered: band.playlists.rename(band)
                    }
                    AppMenuItem {
                        objectName: "playlist_delete"
                        text: L10n.tr.text("common.delete")
                        onTriggered: band.playlists.remove(band)
                    }
                }
            }
        }
    }
}
