import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n
import Korvel.Ui
import Korvel.DownloadList

// One download as a tile of the grid: a 16:9 thumbnail with its selection
// box, progress and more control, a two-line title and one metadata line.
// A tap opens it, a double tap plays a finished file, a right click or the
// more control opens its flat menu.
Rectangle {
    id: card
    required property downloadRowValues entry
    required property downloadTileValues tile
    // The running recovery attempt, empty for none.
    required property string recoveryLabel
    readonly property int downloadId: entry.downloadId
    readonly property string status: tile.status
    property bool focused: false
    // Cleared while the view keeps the card out of sight (in its cache
    // beyond the edge), so nothing in it animates for no one.
    property bool shown: true
    property bool selected: false
    property bool selectionMode: false
    property int titleExtent: 35

    signal tapped()
    signal doubleTapped()
    signal selectionToggled()
    signal menuRequested(Item anchor, real x, real y)
    signal stallRestartPressed()
    signal stallKeepWaitingPressed()

    readonly property bool hovered: hover.hovered
    readonly property bool showMore: hovered || focused || more.activeFocus

    objectName: "download_grid_surface_" + downloadId
    radius: Theme.radius.card
    // Only the thumbnail needs a clip: the body's parts of every card
    // share none, so they are drawn together across cards.
    opacity: status === "cancelled" ? 0.85 : 1
    color: Theme.dark ? Theme.palette.homeDarkCardBg : Theme.roles.surface1
    border.width: selected || focused ? 1.5 : 1
    border.color: selected ? Theme.roles.accent : focused ? Theme.roles.focus : hovered ? Theme.roles.outline
                                                                                       : Theme.roles.border
    Behavior on color { ColorAnimation { duration: 200 } }
    Behavior on opacity { NumberAnimation { duration: 200 } }

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: card.tapped()
        onDoubleTapped: if (!card.selectionMode && card.tile.completed && !card.entry.fileMissing) card.doubleTapped()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => card.menuRequested(card, point.position.x, point.position.y)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: media
            Layout.fillWidth: true
            Layout.preferredHeight: width / (16 / 9)
            clip: true

            Rectangle {
                id: placeholder
                anchors.fill: parent
                visible: card.entry.thumbnail.length === 0
                color: Qt.rgba(card.entry.fileTypeColor.r, card.entry.fileTypeColor.g, card.entry.fileTypeColor.b,
                               Theme.dark ? 0.12 : 0.08)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: card.entry.fileIcon
                    size: 34
                    color: Qt.rgba(card.entry.fileTypeColor.r, card.entry.fileTypeColor.g, card.entry.fileTypeColor.b, 0.6)
                }
            }
            // A card is made on the frame that scrolls it into view: what it
            // does not show is not made.
            // The loaded parts reach the card by id: the linter cannot follow
            // an id into a component.
            // qmllint disable unqualified
            Loader {
                anchors.fill: parent
                active: card.entry.thumbnail.length > 0
                sourceComponent: AppCachedImage {
                    objectName: card.status === "cancelled" ? "download_grid_thumbnail_state_" + card.downloadId : ""
                    url: card.entry.thumbnail
                    fallbackUrl: card.entry.thumbnailFallback
                    fillMode: Image.PreserveAspectFit
                    backgroundColor: "black"
                    borderRadius: 0
                    opacity: card.status === "cancelled" ? 0.42 : card.status === "paused" ? 0.6 : 1
                }
            }
            Rectangle {
                anchors.fill: parent
                visible: card.status === "paused"
                color: Qt.rgba(0, 0, 0, 0.4)
                MaterialIcon {
                    anchors.centerIn: parent
                    name: "pause"
                    size: 28
                    color: Qt.rgba(1, 1, 1, 0.6)
                }
            }
            Rectangle {
                visible: card.tile.active
                anchors.bottom: parent.bottom
                width: parent.width
                height: 3
                color: card.tile.processing ? "transparent"
                                              : Theme.dark ? Theme.palette.darkElevated : Theme.roles.surface3
                Loader {
                    anchors.fill: parent
                    active: card.tile.processing
                    sourceComponent: AppStockProgressBar {
                        objectName: "download-grid-processing-bar"
                        busy: true
                        shown: card.shown
                        palette.dark: card.entry.statusColor
                    }
                }
                Rectangle {
                    visible: !card.tile.processing
                    height: parent.height
                    width: parent.width * card.tile.fill
                    color: card.entry.statusColor
                }
            }
            Loader {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                active: card.entry.stallText.length > 0
                sourceComponent: DownloadStallLine {
                    downloadId: card.downloadId
                    text: card.entry.stallText
                    offersRestart: card.entry.stallOffersRestart
                    shaded: true
                    startInset: 8
                    endInset: 8
                    onRestartPressed: card.stallRestartPressed()
                    onKeepWaitingPressed: card.stallKeepWaitingPressed()
                }
            }
            // qmllint enable unqualified
            Item {
                x: 8
                y: 8
                width: 24
                height: 24
                visible: opacity > 0
                opacity: card.hovered || card.selected || card.focused ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 150 } }
                SelectionCheckbox {
                    objectName: "download_grid_selection_" + card.downloadId
                    anchors.centerIn: parent
                    selected: card.selected
                    overMedia: true
                    Accessible.role: Accessible.CheckBox
                    Accessible.checked: card.selected
                    Accessible.name: L10n.tr.text("home.selectDownload") + ": " + card.tile.title
                }
                // Takes the press from the card's own tap, which in selection
                // mode would toggle the pick back.
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.selectionToggled()
                }
            }
            AbstractButton {
                id: more
                objectName: "download_grid_more_" + card.downloadId
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 8
                width: 32
                height: 32
                opacity: card.showMore ? 1 : 0
                enabled: opacity > 0 || activeFocus
                Behavior on opacity { NumberAnimation { duration: 150 } }
                Accessible.name: L10n.tr.text("common.more")
                ToolTip.visible: hovered
                ToolTip.text: L10n.tr.text("common.more")
                contentItem: MaterialIcon { name: "more_vert"; size: 18; color: "white" }
                background: Rectangle { radius: Theme.radius.card; color: Qt.rgba(0, 0, 0, 0.5) }
                onClicked: card.menuRequested(more, more.width / 2, more.height)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 4
            Item {
                objectName: "download_grid_title_slot_" + card.downloadId
                Layout.fillWidth: true
                Layout.preferredHeight: card.titleExtent
                Text {
                    objectName: "download_grid_title_" + card.downloadId
                    width: parent.width
                    text: card.tile.title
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
            RowLayout {
                objectName: "download_grid_metadata_" + card.downloadId
                Layout.fillWidth: true
                spacing: 4
                MaterialIcon { name: card.entry.statusIcon; size: 14; color: card.entry.statusColor }
                Text {
                    Layout.fillWidth: true
                    visible: text.length > 0
                    text: card.tile.metadata
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: Theme.tone.muted
                }
                Text {
                    objectName: "download_grid_status_" + card.downloadId
                    visible: card.tile.failed || card.recoveryLabel.length > 0
                    text: card.recoveryLabel.length > 0 ? card.recoveryLabel
                        : card.entry.diskFullTitle.length > 0 ? card.entry.diskFullTitle : card.tile.statusLabel
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: card.entry.statusColor
                }
                Text {
                    visible: card.entry.fileMissing
                    Layout.maximumWidth: 90
                    text: L10n.tr.text("downloads.fileMissing")
                    elide: Text.ElideRight
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: Theme.tone.warningText
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
