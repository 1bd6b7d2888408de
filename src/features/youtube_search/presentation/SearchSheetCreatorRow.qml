import QtQuick
import Korvel.Theme
import Korvel.Ui

// One TikTok creator or Instagram profile of the search sheet: round avatar,
// name (with a verified badge), handle and, for TikTok, the counts and a
// lock for a private account.
// The placeholder inside its Component reads the row by id.
// qmllint disable unqualified
Rectangle {
    id: row
    required property int index
    required property string key
    required property string name
    required property string secondary
    required property string avatarUrl
    required property bool verified
    required property string followers
    required property string videos
    required property bool isPrivate
    required property string label
    property string placeholderIcon: "tiktok"
    // Takes the place of the chevron (a follow button); the row then picks nothing.
    property Component trailing: null
    signal picked(int index)

    readonly property bool hasFacts: followers.length > 0 || videos.length > 0 || isPrivate

    objectName: key
    implicitHeight: Math.max(56, facts.implicitHeight) + 20
    color: hover.hovered ? Theme.roles.surface2 : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: row.picked(row.index)

    HoverHandler { id: hover; cursorShape: row.trailing ? Qt.ArrowCursor : Qt.PointingHandCursor }
    TapHandler { enabled: row.trailing === null; onTapped: row.picked(row.index) }

    Item {
        id: avatar
        // Anchored, not placed, so a right-to-left language mirrors it.
        anchors.left: parent.left
        anchors.leftMargin: 16
        width: 48
        height: 48
        anchors.verticalCenter: parent.verticalCenter
        AppCachedImage {
            anchors.fill: parent
            url: row.avatarUrl
            identity: row.key
            borderRadius: width / 2
            errorView: Component {
                Rectangle {
                    radius: width / 2
                    color: Theme.scheme.surfaceContainerHighest
                    AppIcon { anchors.centerIn: parent; name: row.placeholderIcon; size: 22 }
                }
            }
        }
    }

    Column {
        id: facts
        anchors.left: avatar.right
        anchors.leftMargin: 14
        anchors.right: row.trailing ? trailingView.left : chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Accessible.ignored: true

        Row {
            width: parent.width
            spacing: 4
            AppText {
                width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 4 : 0))
                text: row.name
                textStyle: Theme.type.titleSmall
                color: Theme.roles.text
                elide: Text.ElideRight
                textFormat: Text.PlainText
            }
            AppIcon {
                id: badge
                objectName: "creator-verified"
                visible: row.verified
                name: "verified"
                size: 16
                color: Theme.roles.accent
            }
        }
        AppText {
            width: parent.width
            text: row.secondary
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textSecondary
            elide: Text.ElideRight
            textFormat: Text.PlainText
        }
        Flow {
            visible: row.hasFacts
            width: parent.width
            spacing: 12
            Row {
                visible: row.followers.length > 0
                spacing: 4
                AppIcon { name: "people"; size: 14 }
                AppText { text: row.followers; textStyle: Theme.type.bodySmall; color: Theme.roles.textMuted }
            }
            Row {
                visible: row.videos.length > 0
                spacing: 4
                AppIcon { name: "video_collection"; size: 14 }
                AppText { text: row.videos; textStyle: Theme.type.bodySmall; color: Theme.roles.textMuted }
            }
            AppIcon {
                objectName: "creator-private"
                visible: row.isPrivate
                name: "lock"
                size: 14
            }
        }
    }

    Loader {
        id: trailingView
        active: row.trailing !== null
        visible: active
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: row.trailing
    }
    AppIcon {
        id: chevron
        visible: row.trailing === null
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        name: LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
    }
}
