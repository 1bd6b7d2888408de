import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n
import Korvel.Ui
import Korvel.DownloadList

// A URL still being extracted, as a tile of the grid: its picture (or a
// plain fill) under a spinner, a close control until the hand-off, the
// title and one line with the uploader and the phase.
Rectangle {
    id: card
    // The row's values, and the work's own, as the list model gives them.
    required property downloadRowValues entry
    required property provisionalWorkValues work
    readonly property string thumbnail: entry.thumbnail.trim()
    property bool focused: false
    // Cleared while the view keeps the card out of sight (in its cache
    // beyond the edge), so nothing in it animates for no one.
    property bool shown: true
    property int titleExtent: 35

    signal cancelPressed()

    objectName: "download_grid_provisional_surface"
    radius: Theme.radius.card
    clip: true
    color: Theme.roles.surface1
    border.width: focused ? 1.5 : 1
    border.color: focused ? Theme.roles.focus : Theme.roles.border
    Accessible.role: Accessible.StaticText
    Accessible.name: entry.accessibilityLabel

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: width / (16 / 9)
            clip: true

            Rectangle {
                anchors.fill: parent
                color: Theme.roles.surface2
            }
            AppCachedImage {
                objectName: "download_grid_provisional_thumbnail"
                anchors.fill: parent
                visible: card.thumbnail.length > 0
                url: card.thumbnail
                fillMode: Image.PreserveAspectFit
                backgroundColor: "black"
                borderRadius: 0
            }
            AppStockBusyIndicator {
                anchors.centerIn: parent
                width: 28
                height: 28
                shown: card.shown
                palette.dark: Theme.roles.accent
            }
            AbstractButton {
                id: close
                objectName: "download_grid_provisional_cancel"
                visible: card.work.cancellable
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 8
                width: 32
                height: 32
                Accessible.name: L10n.tr.text("downloads.cancel")
                ToolTip.visible: hovered
                ToolTip.text: L10n.tr.text("downloads.cancel")
                contentItem: MaterialIcon { name: "close"; size: 18; color: Theme.roles.text }
                background: Rectangle {
                    radius: Theme.radius.card
                    color: Qt.rgba(Theme.roles.surface1.r, Theme.roles.surface1.g, Theme.roles.surface1.b, 0.85)
                    border.width: close.visualFocus ? 1.5 : 0
                    border.color: Theme.roles.focus
                }
                onClicked: card.cancelPressed()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 4
            Item {
                objectName: "download_grid_provisional_title_slot"
                Layout.fillWidth: true
                Layout.preferredHeight: card.titleExtent
                Text {
                    objectName: "download_grid_provisional_title"
                    width: parent.width
                    text: card.entry.title
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    lineHeight: 1.25
                    color: Theme.roles.text
                }
            }
            Text {
                objectName: "download_grid_provisional_metadata"
                Layout.fillWidth: true
                text: card.work.metadata
                elide: Text.ElideRight
                font.pixelSize: 12
                lineHeight: 1.2
                color: Theme.roles.textSecondary
            }
        }
        Item { Layout.fillHeight: true }
    }
}
