pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n
import Korvel.DownloadList
import Korvel.Ui

// A group of downloads as one row: the stacked thumbnail, the title with
// its status (a TikTok post's own line), the aggregate progress, the
// primary action, open-folder and more controls, and the open chevron.
Rectangle {
    id: card
    required property groupCardValues values
    readonly property string groupId: values.groupId
    property bool focused: false
    property bool compact: false
    property int thumbnailWidth: 96
    property int thumbnailHeight: 54
    property int rowMinHeight: 72
    property int titleSize: 16
    property int actionLaneWidth: 250
    property int actionButtonSize: 38
    property real cornerRadius: 6
    // Cleared while the view keeps the row out of sight (pooled, or in its
    // cache beyond the edge), so nothing in it animates for no one.
    property bool shown: true
    // A live change eases the progress bar; a row the list reuses for
    // another group takes that group's progress at once.
    property bool fadesState: true

    signal tapped()
    signal primaryPressed()
    signal openFolderPressed()
    signal menuRequested(Item anchor, real x, real y)

    readonly property bool narrow: content.width < 980
    readonly property bool hovered: hover.hovered
    readonly property color statusColor: values.statusColor
    readonly property bool wideStatusColumn: !narrow && values.imageCarousel
    readonly property bool hasProgress: values.progress >= 0
    readonly property color metaColor: Theme.dark ? Theme.palette.darkMetaText : Theme.roles.textSecondary

    objectName: "download_group_surface_" + groupId
    implicitHeight: Math.max(rowMinHeight, column.implicitHeight + (compact ? 8 : 16))
    radius: cornerRadius
    clip: true
    color: focused ? Theme.roles.selectedBackground
         : values.running ? Qt.rgba(statusColor.r, statusColor.g, statusColor.b, Theme.dark ? 0.12 : 0.1)
         : hovered ? Theme.roles.surface3 : "transparent"
    border.width: 1
    border.color: focused ? Theme.roles.focus
                : values.running ? Qt.rgba(statusColor.r, statusColor.g, statusColor.b, Theme.dark ? 0.25 : 0.15)
                : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: values.title
    Accessible.onPressAction: card.tapped()

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.tapped() }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: (point) => card.menuRequested(card, point.position.x, point.position.y)
    }

    Rectangle {
        visible: !card.values.completedStatus
        anchors.left: parent.left
        width: 3
        height: parent.height
        color: Qt.rgba(card.statusColor.r, card.statusColor.g, card.statusColor.b, 0.85)
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.topMargin: card.compact ? 4 : 8
        anchors.bottomMargin: card.compact ? 4 : 8

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                spacing: 0

                StackedThumbnail {
                    Layout.alignment: Qt.AlignTop
                    Layout.preferredWidth: card.thumbnailWidth
                    Layout.preferredHeight: card.thumbnailHeight
                    values: card.values
                    radius: card.cornerRadius
                }

                ColumnLayout {
                    Layout.leftMargin: card.compact ? 12 : 16
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: 4
                    OverflowTooltipText {
                        Layout.fillWidth: true
                        text: card.values.title
                        font.pixelSize: card.titleSize
                        font.weight: card.values.titleWeight
                        color: Theme.dark ? Theme.palette.darkLightText : Theme.roles.text
                    }
                    Flow {
                        Layout.fillWidth: true
                        spacing: 8
                        Text {
                            visible: card.values.anyFileMissing
                            text: L10n.tr.text("downloads.fileMissing")
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: Theme.tone.warningText
                        }
                        TikTokLine {
                            visible: card.values.tiktok
                            width: Math.min(360, parent.width)
                        }
                        Text {
                            objectName: card.values.statusCompleted ? "group-completed-status" : "group-neutral-status"
                            visible: !card.values.tiktok && card.values.statusText.length > 0 && !card.wideStatusColumn
                            width: parent.width
                            text: card.values.statusText
                            elide: Text.ElideRight
                            font.pixelSize: 14
                            color: Theme.tone.muted
                        }
                    }
                    DownloadProgressBar {
                        visible: card.hasProgress && card.narrow
                        Layout.topMargin: 4
                        Layout.fillWidth: true
                        value: Math.max(0, card.values.progress)
                        eases: card.fadesState
                        color: card.values.pausedStatus ? Theme.tone.statusPaused : Theme.tone.statusActive
                        trackColor: Theme.tone.surfaceLowest
                        borderColor: Theme.roles.outline
                    }
                }

                Item {
                    visible: card.wideStatusColumn
                    Layout.leftMargin: 16
                    Layout.preferredWidth: 220
                    Layout.preferredHeight: card.thumbnailHeight
                    Text {
                        objectName: card.values.statusCompleted ? "group-completed-status" : "group-neutral-status"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        text: card.values.statusText
                        elide: Text.ElideRight
                        font.pixelSize: 14
                        color: Theme.tone.muted
                    }
                }

                RowLayout {
                    Layout.leftMargin: 16
                    Layout.preferredWidth: card.actionLaneWidth
                    Layout.preferredHeight: card.thumbnailHeight
                    spacing: 0
                    Item { Layout.fillWidth: true }
                    Button {
                        id: primary
                        visible: card.values.primaryAction !== "none"
                        Layout.maximumWidth: 204
                        Layout.rightMargin: 8
                        implicitHeight: 38
                        leftPadding: 8
                        rightPadding: 8
                        flat: true
                        Accessible.name: card.values.primaryLabel
                        contentItem: Row {
                            spacing: 6
                            MaterialIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: card.values.primaryIcon
                                size: 17
                                color: card.values.primaryColor
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.values.primaryLabel
                                elide: Text.ElideRight
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                                color: card.values.primaryColor
                            }
                        }
                        background: Rectangle {
                            radius: 6
                            color: "transparent"
                            border.width: 1
                            border.color: primary.visualFocus ? Theme.roles.focus : Theme.roles.border
                        }
                        onClicked: card.primaryPressed()
                    }
                    LaneButton {
                        objectName: "download_group_open_folder_action_button_" + card.groupId
                        visible: card.values.showsOpenFolder
                        Layout.rightMargin: 4
                        glyph: "folder_open"
                        tip: L10n.tr.text("contextMenu.showInFolder")
                        onClicked: card.openFolderPressed()
                    }
                    LaneButton {
                        id: more
                        glyph: "more_vert"
                        tip: L10n.tr.text("common.more")
                        onClicked: card.menuRequested(more, 0, more.height)
                    }
                }

                AbstractButton {
                    id: open
                    objectName: "download_group_open_" + card.groupId
                    Layout.leftMargin: 8
                    Layout.preferredWidth: 48
                    Layout.preferredHeight: card.thumbnailHeight
                    Accessible.name: L10n.tr.text("playlistExecution.open") + ": " + card.values.title
                    ToolTip.visible: hovered
                    ToolTip.text: L10n.tr.text("playlistExecution.open")
                    contentItem: Item {
                        Rectangle {
                            anchors.centerIn: parent
                            width: 38
                            height: 38
                            radius: 6
                            color: "transparent"
                            border.width: open.visualFocus ? 1.5 : 0
                            border.color: Theme.roles.focus
                            MaterialIcon {
                                anchors.centerIn: parent
                                name: LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                                size: 20
                                color: Theme.tone.muted
                            }
                        }
                    }
                    background: null
                    onClicked: card.tapped()
                }
            }

            DownloadProgressBar {
                visible: card.hasProgress && !card.narrow
                Layout.fillWidth: true
                Layout.topMargin: 8
                Layout.leftMargin: card.thumbnailWidth + 16
                Layout.rightMargin: card.actionLaneWidth + 16 + 8 + 38
                value: Math.max(0, card.values.progress)
                eases: card.fadesState
                color: card.values.pausedStatus ? Theme.tone.statusPaused : Theme.tone.statusActive
                trackColor: Theme.tone.surfaceLowest
                borderColor: Theme.roles.outline
            }
        }
    }

    // The TikTok post's line: platform, formats and date, then its status.
    component TikTokLine: Row {
        objectName: "download_group_tiktok_metadata_" + card.groupId
        spacing: 4
        PlatformIcon {
            anchors.verticalCenter: parent.verticalCenter
            width: 16
            height: 16
            platform: "tiktok"
            dark: Theme.dark
        }
        Text {
            width: Math.min(implicitWidth, parent.width - status.width - 50)
            text: card.values.tiktokText
            elide: Text.ElideRight
            font.pixelSize: card.compact ? 12 : 14
            color: Theme.tone.muted
        }
        Text { text: "·"; font.pixelSize: 14; color: Theme.tone.muted }
        Row {
            id: status
            objectName: "download_group_tiktok_status_" + card.groupId
            spacing: 4
            Item {
                visible: card.values.tiktokIcon === ""
                anchors.verticalCenter: parent.verticalCenter
                width: 14
                height: 14
                ProgressRing {
                    anchors.fill: parent
                    visible: card.values.tiktokProgress >= 0
                    value: Math.max(0, card.values.tiktokProgress)
                    color: card.statusColor
                    stroke: 2
                }
                AppStockBusyIndicator {
                    anchors.fill: parent
                    visible: card.values.tiktokProgress < 0
                    shown: card.shown
                }
            }
            MaterialIcon {
                visible: card.values.tiktokIcon !== ""
                name: card.values.tiktokIcon
                size: 14
                color: card.statusColor
            }
            Text {
                visible: text.length > 0
                text: card.values.tiktokLabel
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: card.statusColor
            }
        }
    }
}
