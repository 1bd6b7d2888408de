pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n
import Korvel.Ui
import Korvel.DownloadList

// A row for work without a download row of its own: a URL being extracted,
// a batch being prepared, a group or an execution. A spinning status line,
// and a cancel control where the work can be stopped.
Rectangle {
    id: row
    // The row's values, and the work's own, as the list model gives them.
    required property downloadRowValues entry
    required property provisionalWorkValues work
    readonly property string identity: entry.identity
    readonly property string kind: work.kind
    readonly property string title: entry.title
    readonly property string subtitle: work.subtitle
    readonly property string statusText: entry.statusText
    readonly property color statusColor: entry.statusColor
    readonly property real progress: entry.progress
    readonly property bool showsProgress: entry.showsProgress
    readonly property string thumbnail: entry.thumbnail
    readonly property string fileIcon: entry.fileIcon
    readonly property bool cancellable: work.cancellable
    readonly property bool stacked: work.stacked
    readonly property string accessibilityLabel: entry.accessibilityLabel

    property bool focused: false
    property int thumbnailWidth: 96
    property int thumbnailHeight: 54
    property int rowMinHeight: 72
    property int titleSize: 16
    property int actionLaneWidth: 250
    property real cornerRadius: 6
    // Cleared while the view keeps the row out of sight (pooled, or in its
    // cache beyond the edge), so nothing in it animates for no one.
    property bool shown: true
    readonly property bool provisional: kind === "extraction" || kind === "session"
    readonly property bool narrow: content.width < 980
    readonly property color active: Theme.tone.statusActive

    signal cancelPressed()
    signal tapped()

    objectName: "download-provisional-surface"
    implicitHeight: Math.max(rowMinHeight, line.implicitHeight + 16)
    radius: cornerRadius
    clip: true
    color: provisional ? Theme.roles.surface2 : "transparent"
    border.width: focused ? 1.5 : 0
    border.color: Theme.roles.focus
    Accessible.role: Accessible.Button
    Accessible.name: accessibilityLabel

    TapHandler { onTapped: row.tapped() }

    Rectangle {
        objectName: "download-provisional-state-rail"
        visible: row.provisional
        width: 3
        height: parent.height
        color: Qt.rgba(row.active.r, row.active.g, row.active.b, 0.85)
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        anchors.topMargin: 8
        anchors.bottomMargin: 8

        RowLayout {
            id: line
            width: parent.width
            spacing: 0

            Item {
                objectName: "download-provisional-thumbnail"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: row.thumbnailWidth
                Layout.preferredHeight: row.thumbnailHeight
                Repeater {
                    model: row.stacked ? 3 : 0
                    Rectangle {
                        required property int index
                        x: 8 - index * 4
                        y: 4 - index * 2
                        width: row.thumbnailWidth - 16
                        height: row.thumbnailHeight - 9
                        radius: 6
                        color: Qt.rgba(row.active.r, row.active.g, row.active.b, [0.055, 0.075, 0.1][index])
                    }
                }
                Rectangle {
                    visible: !row.stacked && row.thumbnail.length === 0
                    anchors.fill: parent
                    radius: 6
                    color: Qt.rgba(row.active.r, row.active.g, row.active.b, 0.1)
                }
                AppCachedImage {
                    visible: !row.stacked && row.thumbnail.length > 0
                    anchors.fill: parent
                    url: row.thumbnail
                    identity: row.identity
                    fillMode: Image.PreserveAspectFit
                    backgroundColor: "black"
                    borderRadius: row.cornerRadius
                }
                MaterialIcon {
                    objectName: "download-provisional-icon"
                    visible: row.stacked || row.thumbnail.length === 0
                    x: row.stacked ? (row.thumbnailWidth - 16 - width) / 2 : (row.thumbnailWidth - width) / 2
                    y: row.stacked ? (row.thumbnailHeight - 9 - height) / 2 : (row.thumbnailHeight - height) / 2
                    name: row.fileIcon
                    size: 28
                    color: row.active
                }
            }

            ColumnLayout {
                Layout.leftMargin: 16
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                spacing: 4
                OverflowTooltipText {
                    objectName: "download-provisional-title"
                    Layout.fillWidth: true
                    text: row.title
                    font.pixelSize: row.titleSize
                    font.weight: Font.DemiBold
                    color: Theme.roles.text
                }
                Text {
                    objectName: "download-provisional-secondary"
                    visible: row.subtitle.trim().length > 0
                    Layout.fillWidth: true
                    text: row.subtitle
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    color: Theme.tone.muted
                }
                StatusLine {
                    visible: row.narrow
                    Layout.fillWidth: true
                }
                DownloadProgressBar {
                    visible: row.showsProgress && !row.provisional
                    Layout.fillWidth: true
                    value: row.progress
                    color: row.active
                    trackColor: Theme.tone.surfaceLowest
                    borderColor: Theme.roles.outline
                }
            }

            Item {
                visible: !row.narrow
                Layout.leftMargin: 16
                Layout.preferredWidth: 220
                Layout.preferredHeight: row.thumbnailHeight
                StatusLine {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                }
            }

            Item {
                Layout.leftMargin: 16
                Layout.preferredWidth: row.actionLaneWidth
                Layout.preferredHeight: row.thumbnailHeight
                Button {
                    id: cancelButton
                    objectName: "download-provisional-cancel"
                    visible: row.cancellable
                    anchors.right: parent.right
                    anchors.rightMargin: 8 + 38
                    anchors.verticalCenter: parent.verticalCenter
                    implicitHeight: 38
                    leftPadding: 12
                    rightPadding: 12
                    flat: true
                    Accessible.name: L10n.tr.text("common.cancel")
                    contentItem: Row {
                        spacing: 6
                        MaterialIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            name: "close"
                            size: 17
                            color: Theme.roles.textSecondary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: L10n.tr.text("common.cancel")
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: Theme.roles.textSecondary
                        }
                    }
                    background: Rectangle {
                        radius: 6
                        color: "transparent"
                        border.width: 1
                        border.color: cancelButton.visualFocus ? Theme.roles.focus : Theme.roles.border
                    }
                    onClicked: row.cancelPressed()
                }
            }
            Item { Layout.preferredWidth: 56 }
        }
    }

    component StatusLine: RowLayout {
        spacing: 4
        AppStockBusyIndicator {
            objectName: "download-provisional-progress"
            visible: row.provisional
            shown: row.shown
            Layout.preferredWidth: 14
            Layout.preferredHeight: 14
        }
        MaterialIcon {
            visible: !row.provisional
            name: "pending"
            size: 16
            color: row.statusColor
        }
        Text {
            Layout.fillWidth: true
            text: row.statusText
            elide: Text.ElideRight
            font.pixelSize: row.provisional ? 14 : 12
            font.weight: row.provisional ? Font.Normal : Font.DemiBold
            color: row.provisional ? Theme.tone.muted : row.statusColor
        }
    }
}
