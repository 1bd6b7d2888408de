import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Theme
import Korvel.L10n
import Korvel.Ui
import Korvel.DownloadList

// An execution shown as one download: thumbnail, title, site and live
// status, a detail column for a failure, warning or scheduled start with
// the sign-in offer, and retry and menu when the host acts on executions.
Rectangle {
    id: row
    required property executionCardValues values
    readonly property string executionId: values.executionId
    property bool focused: false
    property bool compact: false
    property bool offersActions: false
    // The host can retry after a sign-in and the failure calls for one.
    property bool offersSignIn: false
    property bool signingIn: false
    // Cleared while the view keeps the row out of sight (pooled, or in its
    // cache beyond the edge), so nothing in it animates for no one.
    property bool shown: true
    property int thumbnailWidth: 96
    property int thumbnailHeight: 54
    property int rowMinHeight: 72

    signal tapped()
    signal retryPressed()
    signal signInPressed()
    signal menuRequested(Item anchor, real x, real y)

    objectName: "source-execution-item-" + executionId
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

        Rectangle {
            Layout.preferredWidth: row.thumbnailWidth
            Layout.preferredHeight: row.thumbnailHeight
            radius: 6
            color: Theme.roles.surface2
            MaterialIcon {
                anchors.centerIn: parent
                visible: row.values.itemThumbnail.length === 0 || thumb.failed
                name: "videocam"
                size: 28
                color: Theme.tone.muted
            }
            AppCachedImage {
                id: thumb
                objectName: "source-execution-thumbnail-" + row.executionId
                anchors.fill: parent
                visible: row.values.itemThumbnail.length > 0 && !failed
                url: row.values.itemThumbnail
                identity: row.executionId
                fillMode: Image.PreserveAspectFit
                backgroundColor: "black"
                borderRadius: 6
            }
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
                Layout.fillWidth: true
                spacing: 4
                SiteMark { favicon: row.values.favicon; platform: row.values.platform }
                Text {
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: row.values.sourceName + "  ·  " + L10n.tr.text("navigation.video")
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    color: Theme.tone.muted
                }
                Text { text: "·"; font.pixelSize: 14; color: Theme.tone.muted }
                MaterialIcon {
                    objectName: "source-execution-status-icon-" + row.executionId
                    name: row.values.statusIcon
                    size: 14
                    color: Theme.tone.muted
                }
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

        ColumnLayout {
            Layout.leftMargin: 8
            Layout.preferredWidth: row.values.showsDetailColumn ? 180 : 0
            visible: row.values.showsDetailColumn
            spacing: 2
            Text {
                objectName: "source-execution-detail-" + row.executionId
                visible: text.length > 0
                Layout.fillWidth: true
                text: row.values.detail
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 14
                color: row.values.detailIsError ? Theme.roles.danger : Theme.tone.muted
                HoverHandler { id: detailHover }
                ToolTip.visible: detailHover.hovered && row.values.detailTooltip.length > 0
                ToolTip.text: row.values.detailTooltip
            }
            Button {
                objectName: "source-execution-login-" + row.executionId
                visible: row.offersSignIn && row.values.detail.length > 0
                enabled: !row.signingIn
                flat: true
                leftPadding: 4
                rightPadding: 4
                contentItem: Row {
                    spacing: 6
                    AppStockBusyIndicator {
                        visible: row.signingIn
                        shown: row.shown
                        width: 16
                        height: 16
                    }
                    MaterialIcon {
                        visible: !row.signingIn
                        anchors.verticalCenter: parent.verticalCenter
                        name: "login"
                        size: 16
                        color: Theme.roles.accent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.values.signInLabel
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        color: Theme.roles.accent
                    }
                }
                onClicked: row.signInPressed()
            }
        }

        Button {
            objectName: "source-execution-choose-" + row.executionId
            visible: row.offersActions && row.values.choosesOptions
            Layout.leftMargin: 8
            Layout.maximumWidth: 280
            flat: true
            text: L10n.tr.text("qualityDialog.chooseDownloadOptions")
            ToolTip.visible: hovered
            ToolTip.text: text
            onClicked: row.tapped()
        }
        LaneButton {
            objectName: "source-execution-retry-" + row.executionId
            visible: row.offersActions && !row.values.choosesOptions && row.values.canRetry
            enabled: !row.signingIn
            Layout.leftMargin: 8
            glyph: "refresh"
            tip: L10n.tr.text("common.retry")
            onClicked: row.offersSignIn ? row.signInPressed() : row.retryPressed()
        }
        LaneButton {
            id: more
            visible: row.offersActions
            enabled: !row.signingIn
            glyph: "more_vert"
            tip: L10n.tr.text("common.more")
            onClicked: row.menuRequested(more, 0, more.height)
        }
        Item { Layout.preferredWidth: row.offersActions ? 8 + 48 : 48 }
    }
}
