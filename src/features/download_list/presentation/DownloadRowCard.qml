import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n
import Korvel.DownloadList

// One download as one row of the list: thumbnail, title with its metadata
// line, the status lane, the action lane and the selection target. What it
// shows comes from the list model; every press goes back to the list.
Rectangle {
    id: row
    // What the row shows, as the list model gives it (its `row` role).
    required property downloadRowValues entry
    readonly property string identity: entry.identity
    readonly property int downloadId: entry.downloadId
    readonly property string title: entry.title
    readonly property string statusText: entry.statusText
    readonly property color statusColor: entry.statusColor
    readonly property string statusIcon: entry.statusIcon
    readonly property bool statusRing: entry.statusRing
    readonly property bool showsStatusLaneNarrow: entry.showsStatusLaneNarrow
    readonly property real progress: entry.progress
    readonly property bool showsProgress: entry.showsProgress
    readonly property color progressColor: entry.progressColor
    readonly property bool railVisible: entry.railVisible
    readonly property color rowBackground: entry.rowBackground
    readonly property color rowBorder: entry.rowBorder
    readonly property real rowOpacity: entry.rowOpacity
    readonly property int primaryAction: entry.primaryAction
    readonly property string primaryLabel: entry.primaryLabel
    readonly property string primaryIcon: entry.primaryIcon
    readonly property color primaryColor: entry.primaryColor
    readonly property bool showsOpenFolder: entry.showsOpenFolder
    readonly property string metadataText: entry.metadataText
    readonly property bool showsCompletedCheck: entry.showsCompletedCheck
    readonly property string diskFullTitle: entry.diskFullTitle
    readonly property bool fileMissing: entry.fileMissing
    readonly property string thumbnail: entry.thumbnail
    readonly property string thumbnailFallback: entry.thumbnailFallback
    readonly property bool thumbnailShimmer: entry.thumbnailShimmer
    readonly property string fileIcon: entry.fileIcon
    readonly property color fileTypeColor: entry.fileTypeColor
    readonly property real thumbnailOpacity: entry.thumbnailOpacity
    readonly property string platformBadge: entry.platformBadge
    readonly property string duration: entry.duration
    readonly property bool canOpenFromThumbnail: entry.canOpenFromThumbnail
    readonly property string openLabel: entry.openLabel
    readonly property string accessibilityLabel: entry.accessibilityLabel

    property bool focused: false
    property bool selected: false
    property bool selectionMode: false
    property int thumbnailWidth: 96
    property int thumbnailHeight: 54
    property int rowMinHeight: 72
    property int titleSize: 16
    property int actionLaneWidth: 250
    property real cornerRadius: 6
    // Cleared while the view keeps the row out of sight (pooled, or in its
    // cache beyond the edge), so nothing in it animates for no one.
    property bool shown: true
    // A live change fades the rail to its new colour and eases the progress
    // bar; a row the list reuses for another download takes that download's
    // state at once.
    property bool fadesState: true

    signal tapped()
    signal selectionToggled()
    signal primaryPressed()
    signal openFolderPressed()
    signal openFromThumbnail()
    signal menuRequested(Item anchor, real x, real y)
    signal stallRestartPressed()
    signal stallKeepWaitingPressed()

    readonly property bool narrow: content.width < 980
    readonly property color outlineColor: Theme.dark ? Qt.rgba(Theme.palette.darkMetaText.r, Theme.palette.darkMetaText.g,
                                                               Theme.palette.darkMetaText.b, 0.62)
                                                     : Qt.rgba(Theme.roles.text.r, Theme.roles.text.g, Theme.roles.text.b, 0.45)
    property bool hovered: hover.hovered

    objectName: "download_row_surface_" + downloadId
    implicitHeight: Math.max(rowMinHeight, column.implicitHeight + 16)
    radius: cornerRadius
    opacity: rowOpacity
    color: selected || focused ? Theme.roles.selectedBackground
         : rowBackground.a > 0 ? rowBackground
         : hovered ? Theme.roles.surface2 : "transparent"
    border.width: 1
    border.color: focused ? Theme.roles.focus : rowBorder

    Accessible.role: Accessible.Button
    Accessible.name: accessibilityLabel
    Accessible.selected: selected

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler {
        acceptedButtons: Qt.LeftButton
        onTapped: row.selectionMode ? row.selectionToggled() : row.tapped()
        onLongPressed: row.selectionToggled()
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => { if (!row.selectionMode) row.menuRequested(row, point.position.x, point.position.y) }
    }

    Rectangle {
        objectName: "download_state_rail_" + row.downloadId
        visible: row.railVisible && !row.selectionMode
        width: 3
        height: parent.height
        color: Qt.rgba(row.statusColor.r, row.statusColor.g, row.statusColor.b, 0.85)
        Behavior on color {
            enabled: row.fadesState
            ColorAnimation { duration: 200 }
        }
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.topMargin: 8
        anchors.bottomMargin: 8

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                RowThumbnail {
                    shown: row.shown
                    objectName: "download_thumbnail_" + row.downloadId
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: row.thumbnailWidth
                    Layout.preferredHeight: row.thumbnailHeight
                    identity: row.identity
                    thumbnail: row.thumbnail
                    thumbnailFallback: row.thumbnailFallback
                    shimmer: row.thumbnailShimmer
                    fileIcon: row.fileIcon
                    fileTypeColor: row.fileTypeColor
                    imageOpacity: row.thumbnailOpacity
                    platformBadge: row.platformBadge
                    duration: row.duration
                    canOpen: row.canOpenFromThumbnail
                    openLabel: row.openLabel
                    selectionMode: row.selectionMode
                    cornerRadius: row.cornerRadius
                    onOpen: row.openFromThumbnail()
                }

                ColumnLayout {
                    Layout.leftMargin: 16
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 0

                    OverflowTooltipText {
                        objectName: "download_row_title_" + row.downloadId
                        Layout.fillWidth: true
                        text: row.title
                        font.pixelSize: row.titleSize
                        color: Theme.roles.text
                    }
                    RowLayout {
                        Layout.topMargin: 4
                        Layout.fillWidth: true
                        spacing: 0
                        Rectangle {
                            visible: row.fileMissing
                            Layout.rightMargin: 8
                            implicitWidth: missingRow.implicitWidth + 12
                            implicitHeight: missingRow.implicitHeight + 4
                            radius: height / 2
                            border.width: 1
                            border.color: Theme.tone.statusFailed
                            color: Qt.rgba(Theme.tone.statusFailed.r, Theme.tone.statusFailed.g, Theme.tone.statusFailed.b, 0.12)
                            Row {
                                id: missingRow
                                anchors.centerIn: parent
                                spacing: 4
                                MaterialIcon { name: "broken_image"; size: 12; color: Theme.tone.statusFailed }
                                Text {
                                    text: L10n.tr.text("downloads.fileMissing")
                                    font.pixelSize: 12
                                    font.weight: Font.Bold
                                    color: Theme.tone.statusFailed
                                }
                            }
                        }
                        MaterialIcon {
                            visible: row.showsCompletedCheck
                            Layout.rightMargin: 8
                            name: "check_circle_outline"
                            size: 15
                            color: Theme.tone.success
                            Accessible.ignored: false
                            Accessible.name: L10n.tr.text("downloadStatus.completed")
                        }
                        Text {
                            objectName: "download_metadata_text_" + row.downloadId
                            Layout.preferredWidth: implicitWidth
                            Layout.minimumWidth: 0
                            text: row.metadataText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            color: Theme.roles.textMuted
                        }
                        Text {
                            visible: row.diskFullTitle.length > 0
                            Layout.leftMargin: 8
                            text: row.diskFullTitle
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: row.statusColor
                        }
                        Item { Layout.fillWidth: true }
                    }
                    DownloadProgressBar {
                        visible: row.narrow && row.showsProgress
                        Layout.topMargin: 8
                        Layout.fillWidth: true
                        value: row.progress
                        eases: row.fadesState
                        color: row.progressColor
                        trackColor: Theme.tone.surfaceLowest
                        borderColor: row.outlineColor
                    }
                    StatusLane {
                        visible: row.narrow && row.showsStatusLaneNarrow
                        Layout.topMargin: 8
                        Layout.fillWidth: true
                        text: row.statusText
                        color: row.statusColor
                        textColor: row.statusIcon === "error" ? row.statusColor : Theme.roles.text
                        icon: row.statusIcon
                        ring: row.statusRing
                        progress: row.progress
                        shown: row.shown
                    }
                }

                Item {
                    visible: !row.narrow
                    Layout.leftMargin: 16
                    Layout.preferredWidth: 220
                    Layout.preferredHeight: row.thumbnailHeight
                    StatusLane {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        text: row.statusText
                        color: row.statusColor
                        textColor: row.statusIcon === "error" ? row.statusColor : Theme.roles.text
                        icon: row.statusIcon
                        ring: row.statusRing
                        progress: row.progress
                        shown: row.shown
                    }
                }

                RowLayout {
                    id: lane
                    visible: !row.selectionMode
                    Layout.leftMargin: 16
                    Layout.preferredWidth: row.actionLaneWidth
                    Layout.maximumWidth: row.actionLaneWidth
                    Layout.preferredHeight: row.thumbnailHeight
                    spacing: 4
                    Item { Layout.fillWidth: true }
                    // As wide as its label; a label longer than the room the
                    // lane leaves beside the other buttons is elided inside it.
                    Button {
                        id: primary
                        objectName: "download_primary_action_button_" + row.downloadId
                        visible: row.primaryAction !== 0
                        Layout.rightMargin: 4
                        Layout.preferredWidth: implicitWidth
                        Layout.minimumWidth: 38
                        Layout.fillWidth: false
                        implicitWidth: implicitContentWidth + leftPadding + rightPadding
                        implicitHeight: 38
                        leftPadding: 8
                        rightPadding: 8
                        flat: true
                        Accessible.name: row.primaryLabel
                        contentItem: RowLayout {
                            spacing: 6
                            MaterialIcon {
                                name: row.primaryIcon
                                size: 17
                                color: row.primaryColor
                            }
                            Text {
                                objectName: "download_primary_action_label_" + row.downloadId
                                // Whole pixels: the layout rounds, and a width a
                                // fraction short of the text elides it.
                                Layout.fillWidth: true
                                Layout.preferredWidth: Math.ceil(implicitWidth)
                                Layout.maximumWidth: Math.ceil(implicitWidth)
                                text: row.primaryLabel
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: row.primaryColor
                                elide: Text.ElideRight
                            }
                        }
                        background: Rectangle {
                            radius: 6
                            color: primary.hovered ? Qt.rgba(row.primaryColor.r, row.primaryColor.g, row.primaryColor.b, 0.08) : "transparent"
                            border.width: 1
                            border.color: primary.visualFocus ? Theme.roles.focus : row.outlineColor
                        }
                        onClicked: row.primaryPressed()
                    }
                    LaneButton {
                        visible: row.showsOpenFolder
                        objectName: "download_open_folder_action_button_" + row.downloadId
                        glyph: "folder_open"
                        tip: L10n.tr.text("contextMenu.showInFolder")
                        onClicked: row.openFolderPressed()
                    }
                    LaneButton {
                        id: more
                        objectName: "download_more_action_button_" + row.downloadId
                        glyph: "more_vert"
                        tip: L10n.tr.text("common.more")
                        onClicked: row.menuRequested(more, 0, more.height)
                    }
                }

                Item {
                    Layout.leftMargin: 8
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: row.thumbnailHeight
                    objectName: "download_selection_lane_" + row.downloadId
                    Accessible.role: Accessible.CheckBox
                    Accessible.checked: row.selected
                    Accessible.name: L10n.tr.text("home.selectDownload") + ": " + row.title
                    Rectangle {
                        anchors.centerIn: parent
                        width: 38
                        height: 38
                        radius: 6
                        color: "transparent"
                        SelectionCheckbox {
                            anchors.centerIn: parent
                            selected: row.selected
                            outlineColor: row.outlineColor
                        }
                    }
                    // Takes the press from the row's own tap, which in selection
                    // mode would toggle the pick back.
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: row.selectionToggled()
                    }
                }
            }

            DownloadProgressBar {
                objectName: "download_progress_bar_" + row.downloadId
                visible: !row.narrow && row.showsProgress
                Layout.topMargin: 8
                Layout.leftMargin: row.thumbnailWidth + 16
                Layout.rightMargin: (row.selectionMode ? 0 : row.actionLaneWidth + 16) + 8 + 48
                Layout.fillWidth: true
                value: row.progress
                eases: row.fadesState
                color: row.progressColor
                trackColor: Theme.tone.surfaceLowest
                borderColor: row.outlineColor
            }

            // Made only while a stall has something to say: most rows never
            // show one. It reaches the row by id, which the linter cannot
            // follow into a component (as in the list's delegate).
            // qmllint disable unqualified
            Loader {
                active: row.entry.stallText.length > 0
                visible: active
                Layout.fillWidth: true
                sourceComponent: DownloadStallLine {
                    downloadId: row.downloadId
                    text: row.entry.stallText
                    offersRestart: row.entry.stallOffersRestart
                    startInset: row.thumbnailWidth + 16
                    bottomInset: 0
                    onRestartPressed: row.stallRestartPressed()
                    onKeepWaitingPressed: row.stallKeepWaitingPressed()
                }
            }
            // qmllint enable unqualified
        }
    }

    Rectangle {
        anchors.fill: parent
        visible: row.focused
        radius: row.cornerRadius
        color: "transparent"
        border.width: 2
        border.color: Theme.roles.focus
    }
}
