import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n
import Korvel.Ui
import Korvel.DownloadList

// A group or an execution as a tile of the grid: its representative
// thumbnail with the aggregate progress and a more control, the title and
// one metadata line with the source and the counts. A tap opens it.
Rectangle {
    id: card
    required property groupGridValues values
    readonly property string identity: values.identity
    readonly property bool isExecution: values.execution
    property bool focused: false
    property int titleExtent: 35
    // Whether the more control has anything to offer.
    property bool offersMenu: true

    signal tapped()
    signal menuRequested(Item anchor, real x, real y)

    readonly property bool hovered: hover.hovered
    readonly property bool showMore: hovered || focused || more.activeFocus
    readonly property color metaColor: Theme.roles.textSecondary

    objectName: "download_group_grid_surface_" + identity
    radius: Theme.radius.card
    clip: true
    color: Theme.dark ? Theme.palette.homeDarkCardBg : Theme.roles.surface1
    border.width: focused ? 1.5 : 1
    border.color: focused ? Theme.roles.selectedBackground : hovered ? Theme.roles.outline : Theme.roles.border
    Behavior on color { ColorAnimation { duration: 300 } }
    Accessible.role: Accessible.Button
    Accessible.name: values.title
    Accessible.onPressAction: card.tapped()

    HoverHandler { id: hover; cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: card.tapped() }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: width / (16 / 9)
            clip: true

            Rectangle {
                objectName: "download_group_grid_thumbnail_fallback_" + card.identity
                anchors.fill: parent
                visible: card.values.thumbnail.length === 0
                color: Theme.roles.surface2
                MaterialIcon {
                    anchors.centerIn: parent
                    name: card.values.kindIcon
                    size: 34
                    color: Theme.tone.muted
                }
            }
            AppCachedImage {
                objectName: "download_group_grid_thumbnail_" + card.identity
                anchors.fill: parent
                visible: card.values.thumbnail.length > 0
                url: card.values.thumbnail
                fallbackUrl: card.values.remoteThumbnail
                fillMode: Image.PreserveAspectFit
                backgroundColor: "black"
                borderRadius: 0
            }
            ProgressBar {
                objectName: "download_group_grid_progress_" + card.identity
                visible: card.values.progress > 0 && card.values.progress < 1
                anchors.bottom: parent.bottom
                width: parent.width
                height: 3
                value: card.values.progress
                background: Rectangle { color: Theme.roles.surface2 }
                contentItem: Item {
                    Rectangle {
                        width: parent.width * card.values.progress
                        height: parent.height
                        color: Theme.roles.accent
                    }
                }
            }
            AbstractButton {
                id: more
                objectName: (card.isExecution ? "download_execution_grid_more_" : "download_group_grid_more_")
                            + card.identity
                visible: card.offersMenu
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
                background: Rectangle { radius: card.radius; color: Qt.rgba(0, 0, 0, 0.5) }
                onClicked: card.menuRequested(more, 0, more.height)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.margins: 8
            spacing: 4
            Item {
                objectName: "download_group_grid_title_slot_" + card.identity
                Layout.fillWidth: true
                Layout.preferredHeight: card.titleExtent
                Text {
                    objectName: "download_group_grid_title_" + card.identity
                    width: parent.width
                    text: card.values.title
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
                objectName: "download_group_grid_metadata_" + card.identity
                Layout.fillWidth: true
                spacing: 4
                Item {
                    Layout.preferredWidth: 15
                    Layout.preferredHeight: 15
                    MaterialIcon {
                        anchors.centerIn: parent
                        visible: !card.values.singleVideo && (card.values.favicon.length === 0 || favicon.failed)
                        name: card.values.kindIcon
                        size: 15
                        color: Theme.roles.accent
                    }
                    PlatformIcon {
                        anchors.fill: parent
                        visible: card.values.singleVideo && (card.values.favicon.length === 0 || favicon.failed)
                        platform: card.values.platform
                        dark: Theme.dark
                    }
                    AppCachedImage {
                        id: favicon
                        anchors.fill: parent
                        visible: card.values.favicon.length > 0 && !failed
                        url: card.values.favicon
                        fillMode: Image.PreserveAspectFit
                        borderRadius: 3
                    }
                }
                OverflowTooltipText {
                    Layout.fillWidth: true
                    text: card.values.metadata
                    font.pixelSize: 12
                    color: card.metaColor
                }
                Text {
                    objectName: "download_group_grid_status_" + card.identity
                    visible: card.values.singleVideo
                    Layout.fillWidth: true
                    text: card.values.statusText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: card.values.statusIsError ? Theme.roles.danger : card.metaColor
                }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
