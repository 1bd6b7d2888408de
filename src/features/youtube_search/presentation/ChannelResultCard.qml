import QtQuick
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// A channel among the results: its round picture, name, "@handle" and the
// start of its about text, and its follow button. The whole card selects it.
Rectangle {
    id: card
    required property string key
    required property string title
    required property string identity
    required property string description
    required property string thumbnail
    required property bool selected
    required property bool followed
    required property bool busy
    signal picked()
    signal follow()

    readonly property bool wide: width >= 520
    readonly property real avatarSize: wide ? 56 : 48
    readonly property real inset: wide ? 16 : 12
    readonly property real gap: wide ? 16 : 8

    objectName: "explore-channel-" + key
    implicitHeight: Math.max(avatarSize, info.implicitHeight, followButton.height) + 2 * 12
    color: selected ? Qt.alpha(Theme.roles.accent, 0.14) : hover.hovered ? Theme.roles.surface2 : "transparent"
    Behavior on color { ColorAnimation { duration: 150 } }

    SelectionEdge { shown: card.selected }

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: card.picked()

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.picked() }

    AppCachedImage {
        id: picture
        anchors.left: parent.left
        anchors.leftMargin: card.inset
        anchors.verticalCenter: parent.verticalCenter
        width: card.avatarSize
        height: card.avatarSize
        url: card.thumbnail
        identity: card.key
        borderRadius: width / 2
        backgroundColor: Theme.roles.surface1
        errorView: Component {
            Rectangle {
                radius: width / 2
                color: Theme.scheme.surfaceContainerHighest
                AppIcon {
                    anchors.centerIn: parent
                    name: "person"
                    size: 24
                }
            }
        }
    }

    Column {
        id: info
        anchors.left: picture.right
        anchors.leftMargin: card.gap
        anchors.right: followButton.left
        anchors.rightMargin: card.gap
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        Accessible.ignored: true
        AppText {
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            textStyle: Theme.type.titleSmall
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            objectName: "explore-channel-identity"
            width: parent.width
            text: card.identity.length > 0 ? card.identity : L10n.tr.text("youtubeSearch.youtubeChannel")
            textFormat: Text.PlainText
            color: Theme.roles.textSecondary
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        AppText {
            visible: card.description.length > 0
            width: parent.width
            text: card.description
            textFormat: Text.PlainText
            color: Theme.roles.textSecondary
            textStyle: Theme.type.bodySmall
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    ChannelSubscribeActionButton {
        id: followButton
        objectName: "explore-channel-follow-" + card.key
        anchors.right: parent.right
        anchors.rightMargin: card.inset
        anchors.verticalCenter: parent.verticalCenter
        followed: card.followed
        busy: card.busy
        onClicked: card.follow()
    }
}
