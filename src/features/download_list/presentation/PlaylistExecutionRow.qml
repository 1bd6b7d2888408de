import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n
import Korvel.Ui
import Korvel.DownloadList

// One durable playlist or source execution as a row: stacked pictures, its
// title, site, media count and status line, retry and the execution menu
// when the host carries out execution actions, and the open chevron.
Rectangle {
    id: row
    required property executionCardValues values
    readonly property string executionId: values.executionId
    property bool focused: false
    property bool compact: false
    property bool offersActions: false
    property int thumbnailWidth: 96
    property int thumbnailHeight: 54
    property int rowMinHeight: 72
    property int actionButtonSize: 38

    signal tapped()
    signal retryPressed()
    signal menuRequested(Item anchor, real x, real y)

    objectName: "playlist-execution-" + executionId
    implicitHeight: Math.max(rowMinHeight, line.implicitHeight + (compact ? 8 : 16))
    radius: 6
    color: Theme.roles.surface2
    border.width: focused ? 1.5 : 1
    border.color: focused ? Theme.roles.focus : "transparent"
    Accessible.role: Accessible.Button
    Accessible.name: values.title + ", " + values.statusText
    Accessible.onPressAction: row.tapped()

    HoverHandler { cursorShape: Qt.PointingHandCursor }
    TapHandler { onTapped: row.tapped() }

    RowLayout {
        id: line
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.topMargin: row.compact ? 4 : 8
        anchors.bottomMargin: row.compact ? 4 : 8
        spacing: 0

        ExecutionThumbnails {
            Layout.preferredWidth: row.thumbnailWidth
            Layout.preferredHeight: row.thumbnailHeight
            executionId: row.executionId
            addresses: row.values.thumbnails
        }

        ColumnLayout {
            Layout.leftMargin: 16
            Layout.fillWidth: true
            spacing: 4
            Text {
                Layout.fillWidth: true
                text: row.values.title
                elide: Text.ElideRight
                font.pixelSize: row.compact ? 14 : 16
                font.weight: row.values.titleWeight
                color: Theme.roles.text
            }
            RowLayout {
                objectName: "playlist-execution-metadata-" + row.executionId
                Layout.fillWidth: true
                spacing: 0
                SiteMark {
                    objectName: "playlist-execution-platform-icon-" + row.executionId
                    favicon: row.values.favicon
                    platform: row.values.platform
                }
                Text {
                    visible: row.values.sourceName.length > 0
                    Layout.leftMargin: 4
                    Layout.maximumWidth: implicitWidth
                    Layout.fillWidth: true
                    text: row.values.sourceName
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    color: Theme.tone.muted
                }
                Dot { visible: row.values.sourceName.length > 0 }
                Text {
                    text: row.values.mediaLabel
                    font.pixelSize: 14
                    color: Theme.tone.muted
                }
                Dot {}
                Text {
                    objectName: "playlist-execution-status-" + row.executionId
                    Layout.fillWidth: true
                    text: row.values.statusText
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    color: Theme.tone.muted
                }
            }
        }

        LaneButton {
            objectName: "playlist-execution-retry-" + row.executionId
            visible: row.offersActions && row.values.canRetry
            Layout.leftMargin: 8
            glyph: "refresh"
            tip: L10n.tr.text("common.retry")
            onClicked: row.retryPressed()
        }
        LaneButton {
            id: more
            visible: row.offersActions
            glyph: "more_vert"
            tip: L10n.tr.text("common.more")
            onClicked: row.menuRequested(more, 0, more.height)
        }
        Item { visible: row.offersActions; Layout.preferredWidth: 8 }

        Item {
            objectName: "playlist-execution-trailing-lane-" + row.executionId
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            LaneButton {
                objectName: "playlist-execution-open-" + row.executionId
                anchors.centerIn: parent
                glyph: LayoutMirroring.enabled ? "chevron_left" : "chevron_right"
                tip: L10n.tr.text("playlistExecution.open")
                onClicked: row.tapped()
            }
        }
    }

    component Dot: Text {
        leftPadding: 4
        rightPadding: 4
        text: "·"
        font.pixelSize: 14
        color: Theme.tone.muted
    }
}
