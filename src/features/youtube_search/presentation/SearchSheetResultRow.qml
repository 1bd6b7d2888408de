import QtQuick
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// One YouTube result of the search sheet: thumbnail (or a channel's round
// avatar), title, channel and facts. The whole row is the pick; sizes follow
// the width the row is given.
// The placeholder inside its Component reads the row by id.
// qmllint disable unqualified
Rectangle {
    id: row
    required property int index
    required property string key
    required property string resultId
    required property string title
    required property string channel
    required property string meta
    required property string duration
    required property string thumbnail
    required property bool isChannel
    // The matched download: "", "active", "completed" or "failed", its chip text and fraction done.
    required property string downloadState
    required property string downloadText
    required property real downloadProgress
    signal picked(int index)

    readonly property real thumbWidth: width >= 680 ? 160 : width >= 520 ? 136 : 112
    readonly property real avatarSize: width >= 520 ? 56 : 48

    objectName: key
    implicitHeight: Math.max(thumb.height, info.implicitHeight) + 20
    color: hover.hovered ? Theme.roles.surface2 : "transparent"
    Behavior on color { ColorAnimation { duration: 150 } }

    Accessible.role: Accessible.Button
    Accessible.name: isChannel ? title : L10n.tr.text("youtubeSearch.download") + ": " + title
    Accessible.onPressAction: row.picked(row.index)

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: row.picked(row.index) }

    Item {
        id: thumb
        x: 16
        width: row.isChannel ? row.avatarSize : row.thumbWidth
        height: row.isChannel ? row.avatarSize : row.thumbWidth * 9 / 16
        anchors.verticalCenter: parent.verticalCenter

        AppCachedImage {
            anchors.fill: parent
            url: row.thumbnail
            borderRadius: row.isChannel ? width / 2 : Theme.radius.card
            backgroundColor: Theme.roles.surface1
            errorView: Component {
                Rectangle {
                    radius: row.isChannel ? width / 2 : Theme.radius.card
                    color: Theme.scheme.surfaceContainerHighest
                    AppIcon {
                        anchors.centerIn: parent
                        name: row.isChannel ? "subscriptions" : "download"
                        size: 24
                    }
                }
            }
        }
        Rectangle {
            visible: !row.isChannel
            anchors.fill: parent
            radius: Theme.radius.card
            color: Qt.rgba(0, 0, 0, 0.28)
            opacity: hover.hovered ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 140 } }
            AppIcon {
                anchors.centerIn: parent
                name: "download"
                size: 28
                color: "white"
            }
        }
        Rectangle {
            visible: !row.isChannel && row.duration.length > 0
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 4
            width: badge.implicitWidth + 8
            height: badge.implicitHeight + 2
            radius: 3
            color: Qt.rgba(0.05, 0.05, 0.05, 0.85)
            AppText {
                id: badge
                anchors.centerIn: parent
                text: row.duration
                color: "white"
                textStyle: Theme.type.labelSmall
            }
        }
    }

    Column {
        id: info
        anchors.left: thumb.right
        anchors.leftMargin: 16
        anchors.right: chip.visible ? chip.left : parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Accessible.ignored: true

        AppText {
            width: parent.width
            text: row.title
            textStyle: Theme.type.titleSmall
            color: Theme.roles.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        AppText {
            visible: text.length > 0
            width: parent.width
            text: row.isChannel ? L10n.tr.text("youtubeSearch.channel") + (row.meta.length > 0 ? " · " + row.meta : "")
                                : row.channel
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textSecondary
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        AppText {
            visible: !row.isChannel && text.length > 0
            width: parent.width
            text: row.meta
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
        }
    }

    // The download of this video, live: a progress chip while it runs, its
    // status when it failed, a check once it is done.
    Rectangle {
        id: chip
        objectName: "youtube-result-progress-" + row.resultId
        visible: !row.isChannel && row.downloadState.length > 0
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        height: 40
        width: chipRow.implicitWidth + 24
        radius: 20
        color: row.downloadState === "failed" ? Theme.tone.warningBg : Theme.roles.surface2
        Accessible.ignored: true
        Row {
            id: chipRow
            anchors.centerIn: parent
            spacing: 8
            AppBusyIndicator {
                visible: row.downloadState === "active"
                width: 15
                height: 15
                anchors.verticalCenter: parent.verticalCenter
                value: row.downloadProgress > 0 ? row.downloadProgress : -1
            }
            AppIcon {
                visible: row.downloadState !== "active"
                anchors.verticalCenter: parent.verticalCenter
                name: row.downloadState === "completed" ? "check_circle" : "error_outline"
                size: 18
                color: row.downloadState === "completed" ? Theme.roles.success : Theme.roles.danger
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: row.downloadText
                textStyle: Theme.type.labelMedium
                color: row.downloadState === "failed" ? Theme.roles.danger : Theme.roles.text
            }
        }
    }
}
