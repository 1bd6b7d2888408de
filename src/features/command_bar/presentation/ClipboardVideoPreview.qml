import QtQuick
import Korvel.CommandBar
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
// qmllint disable unqualified deferred-property-id

// The copied video's thumbnail, title and site in place of the URL field.
Rectangle {
    id: root
    property commandBarPreviewCard card
    property real textScale: 1
    signal cleared

    objectName: "home-clipboard-video-preview"
    radius: Theme.radius.input
    color: Theme.tone.surfaceLowest
    border.width: 1
    border.color: Theme.tone.border
    Accessible.role: Accessible.Grouping
    Accessible.name: card.accessibleName

    Item {
        id: thumbnail
        x: 5
        y: 5
        height: root.height - 10
        width: height * 16 / 9
        AppCachedImage {
            anchors.fill: parent
            url: root.card.thumbnail
            fallbackUrl: root.card.fallbackThumbnail
            borderRadius: Theme.radius.input
            errorView: Component {
                Rectangle {
                    radius: Theme.radius.input
                    color: Theme.withAlpha(Theme.roles.accent, 0.12)
                    CommandBarIcon {
                        anchors.centerIn: parent
                        name: root.card.platform || "link"
                        size: 22
                    }
                }
            }
        }
    }

    Column {
        x: thumbnail.x + thumbnail.width + 12
        width: close.x - x - 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            objectName: "home-clipboard-video-preview-title"
            width: parent.width
            text: root.card.title
            elide: Text.ElideRight
            color: Theme.roles.text
            font.family: Theme.fontFamily
            font.pixelSize: 14 * root.textScale
            font.weight: Font.DemiBold
        }
        Text {
            width: parent.width
            text: root.card.siteLine
            elide: Text.ElideRight
            color: Theme.roles.textSecondary
            font.family: Theme.fontFamily
            font.pixelSize: 12 * root.textScale
        }
    }

    AppIconButton {
        id: close
        objectName: "home-clipboard-video-preview-clear"
        width: 36
        height: 36
        x: root.width - width - 10
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        iconSize: 16
        Accessible.name: L10n.tr.text("home.clear")
        onClicked: root.cleared()
        AppToolTip {
            visible: close.hovered
            text: L10n.tr.text("home.clear")
        }
    }
}
