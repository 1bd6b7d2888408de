pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n
import Korvel.Ui
import Korvel.DownloadList

// One playlist group: a two-layer cover with the number of downloads, the
// title, kind and last update, the status of its downloads, and play.
AbstractButton {
    id: button
    required property playlistLibraryCardValues card
    // Whether the host opens groups; without it a card only plays.
    property bool opens: true
    readonly property color accent: card.kind === "user" ? Theme.roles.accent : "#2563EB"
    readonly property color muted: Theme.dark ? Theme.palette.darkMetaText : Theme.roles.textSecondary

    signal open()
    signal play()

    objectName: "playlist_library_card_" + card.key
    focusPolicy: opens ? Qt.StrongFocus : Qt.NoFocus
    Accessible.role: Accessible.Button
    Accessible.name: card.accessibilityLabel
    onClicked: if (button.opens) button.open()
    Keys.onReturnPressed: if (button.opens) button.open()
    HoverHandler { cursorShape: button.opens ? Qt.PointingHandCursor : Qt.ArrowCursor }

    background: Rectangle {
        radius: Theme.radius.card
        color: Theme.dark ? Theme.palette.homeDarkCardBg : "white"
        border.width: button.visualFocus ? 1.5 : 1
        border.color: button.visualFocus ? Theme.roles.focus
                      : Theme.dark ? Theme.palette.homeDarkBorderStrong
                      : Qt.rgba(Theme.roles.outline.r, Theme.roles.outline.g, Theme.roles.outline.b, 0.72)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.roles.text
            opacity: button.pressed && button.opens ? 0.06 : 0
        }
    }

    component CoverLayer: Rectangle {
        id: layer
        property string url
        property string fallbackUrl
        property real tint
        radius: Theme.radius.card
        clip: true
        color: Qt.rgba(button.accent.r, button.accent.g, button.accent.b, tint)
        MaterialIcon {
            anchors.centerIn: parent
            visible: layer.url.length === 0 || image.failed
            name: button.card.coverIcon
            size: 32
            color: button.accent
        }
        AppCachedImage {
            id: image
            anchors.fill: parent
            visible: layer.url.length > 0 && !failed
            url: layer.url
            fallbackUrl: layer.fallbackUrl
            fillMode: Image.PreserveAspectCrop
            borderRadius: Theme.radius.card
        }
    }

    contentItem: Item {}

    RowLayout {
        anchors.fill: parent
        spacing: 12
        Item {
            Layout.leftMargin: 12
            Layout.preferredWidth: 120
            Layout.preferredHeight: 76
            CoverLayer {
                x: 8
                y: 8
                width: 112
                height: 63
                url: button.card.backThumbnail
                fallbackUrl: button.card.backFallback
                tint: Theme.dark ? 0.18 : 0.10
            }
            CoverLayer {
                width: 112
                height: 63
                url: button.card.frontThumbnail
                fallbackUrl: button.card.frontFallback
                tint: Theme.dark ? 0.22 : 0.12
            }
            Rectangle {
                anchors.right: parent.right
                anchors.rightMargin: 12
                y: 37
                height: 22
                width: Math.max(28, countRow.implicitWidth + 8)
                radius: Theme.radius.card
                color: Qt.rgba(0, 0, 0, 0.82)
                Row {
                    id: countRow
                    anchors.centerIn: parent
                    spacing: 2
                    MaterialIcon { name: "playlist_play"; size: 14; color: "white" }
                    Text {
                        text: button.card.itemCount
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        color: "white"
                    }
                }
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: button.card.title
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.dark ? Theme.palette.darkLightText : Theme.roles.text
            }
            Text {
                Layout.fillWidth: true
                text: button.card.metaLine
                elide: Text.ElideRight
                font.pixelSize: 14
                color: button.muted
            }
            Text {
                Layout.fillWidth: true
                text: button.card.statusLabel
                elide: Text.ElideRight
                font.pixelSize: 14
                font.weight: Font.Medium
                color: button.card.statusIsError ? Theme.roles.danger : button.muted
            }
        }
        AbstractButton {
            id: play
            objectName: "playlist_library_play_" + button.card.key
            Layout.rightMargin: 12
            implicitWidth: 38
            implicitHeight: 38
            enabled: button.card.playable > 0
            Accessible.name: L10n.tr.text("player.play")
            ToolTip.visible: hovered
            ToolTip.text: L10n.tr.text("player.play")
            contentItem: MaterialIcon {
                name: "play_arrow"
                size: 22
                color: play.enabled ? Theme.roles.onAccent
                                    : Qt.rgba(Theme.roles.textSecondary.r, Theme.roles.textSecondary.g,
                                              Theme.roles.textSecondary.b, 0.5)
            }
            background: Rectangle {
                radius: Theme.radius.button
                color: play.enabled ? Theme.roles.accent : Theme.roles.surface3
                border.width: play.visualFocus ? 2 : 1
                border.color: play.visualFocus ? Theme.roles.focus : Theme.roles.border
            }
            onClicked: button.play()
        }
    }
}
