import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// The selected channel beside the results: its picture, name, about text
// and a large follow button, in a column that scrolls.
Flickable {
    id: pane
    required property ExploreChannelPanel channel

    objectName: "explore-channel-panel"
    contentHeight: column.implicitHeight + 32
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    ColumnLayout {
        id: column
        x: (pane.width - width) / 2
        y: 16
        width: Math.min(372, pane.width - 32)
        spacing: 0
        ChannelAvatar {
            Layout.alignment: Qt.AlignHCenter
            url: pane.channel.avatar
        }
        AppText {
            objectName: "explore-channel-panel-title"
            Layout.topMargin: 18
            Layout.fillWidth: true
            text: pane.channel.title
            textFormat: Text.PlainText
            textStyle: Theme.type.headlineSmall
            weight: Font.Black
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 2
        }
        Row {
            Layout.topMargin: 12
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            AppIcon {
                name: "person"
                size: 18
                color: Theme.roles.textSecondary
                anchors.verticalCenter: parent.verticalCenter
            }
            AppText {
                text: L10n.tr.text("youtubeSearch.channel")
                color: Theme.roles.textSecondary
                wrapMode: Text.NoWrap
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Rectangle {
            Layout.topMargin: 22
            Layout.bottomMargin: 22
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.tone.border
        }
        AppText {
            text: L10n.tr.text("youtubeSearch.about")
            textStyle: Theme.type.titleSmall
        }
        AppText {
            objectName: "explore-channel-panel-about"
            Layout.topMargin: 14
            Layout.fillWidth: true
            text: pane.channel.about.length > 0 ? pane.channel.about : L10n.tr.text(pane.channel.aboutKey)
            textFormat: Text.PlainText
            color: Theme.roles.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 7
        }
        ChannelSubscribeActionButton {
            objectName: "explore-channel-panel-follow"
            Layout.topMargin: 32
            Layout.fillWidth: true
            implicitHeight: 50
            followed: pane.channel.followed
            busy: pane.channel.busy
            followText: L10n.tr.text("youtubeSearch.followChannel")
            iconSize: 22
            spinnerSize: 18
            outlineFollowed: false
            onClicked: pane.channel.follow()
        }
    }
}
