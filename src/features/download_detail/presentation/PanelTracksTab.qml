import QtQuick
import Korvel.DownloadDetail
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The player's audio and subtitle tracks; a tap switches to one.
Item {
    id: tab
    required property PanelTabsModel model

    PanelTabEmpty {
        objectName: "right_panel_tracks_empty"
        anchors.fill: parent
        visible: tab.model.tracksView !== PanelTabsModel.List
        icon: "music_note"
        message: L10n.tr.text(tab.model.tracksView === PanelTabsModel.NotReady ? "rightPanel.subsAudioTab.notReady"
                                                                               : "rightPanel.subsAudioTab.empty")
    }
    ListView {
        anchors.fill: parent
        visible: tab.model.tracksView === PanelTabsModel.List
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: tab.model.tracks
        delegate: Item {
            id: line
            required property int index
            required property int kind
            required property string label
            required property bool selected
            readonly property bool header: kind === PanelTrackList.Header
            objectName: "right_panel_track_" + index
            width: ListView.view.width
            height: header ? 32 : 40
            AppText {
                visible: line.header
                anchors.left: parent.left
                anchors.leftMargin: 8
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 4
                text: line.label
                color: Theme.roles.textSecondary
                weight: Font.DemiBold
            }
            Row {
                visible: !line.header
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 8
                AppIcon {
                    id: mark
                    name: "check"
                    size: 18
                    color: Theme.roles.accent
                    opacity: line.selected ? 1 : 0
                }
                AppText {
                    width: parent.width - mark.width - 8
                    text: line.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    weight: line.selected ? Font.DemiBold : Font.Normal
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: !line.header
                cursorShape: Qt.PointingHandCursor
                // The linter cannot follow an id into a delegate.
                onClicked: tab.model.selectTrack(line.index) // qmllint disable unqualified
            }
        }
    }
}
