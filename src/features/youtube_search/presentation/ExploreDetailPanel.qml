import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// The selected result beside the results. A video: its thumbnail (a press
// previews it), title, channel and views, the extraction's facts and the
// qualities on offer, and its download. A channel: its panel, made anew for
// each time a channel is shown here.
// The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
// qmllint disable unqualified
Rectangle {
    id: panel
    required property ExploreDestination destination
    readonly property bool channel: destination.detailView === "channel"
    readonly property bool preparing: destination.downloadBusy

    objectName: "explore-detail-panel"
    color: Theme.tone.surface1
    border.color: Theme.tone.border

    Loader {
        id: channelPane
        anchors.fill: parent
        anchors.topMargin: 48
        active: panel.channel
        // The panel's state ends with the view: a channel shown anew reads its page again.
        sourceComponent: ChannelDetailPanel {
            id: channelView
            channel: panel.destination.createChannelPanel(channelView)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            // Empty over a channel's panel, which shows its own name: the close stays at the end.
            AppText {
                Layout.fillWidth: true
                text: panel.channel ? "" : L10n.tr.text("youtubeSearch.currentlySelected")
                elide: Text.ElideRight
                maximumLineCount: 1
                textStyle: Theme.type.titleSmall
                color: Theme.roles.textSecondary
            }
            AppIconButton {
                objectName: "explore-detail-close"
                iconName: "close"
                text: L10n.tr.text("common.close")
                onClicked: panel.destination.clearSelection()
            }
        }
        Flickable {
            id: body
            visible: !panel.channel
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: width
            contentHeight: facts.implicitHeight
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}
            ColumnLayout {
                id: facts
                // Clear of the scroll bar.
                width: body.width - 12
                spacing: 10
                Item {
                    id: thumbnail
                    objectName: "explore-detail-thumbnail"
                    Layout.fillWidth: true
                    Layout.preferredHeight: width * 9 / 16
                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.radius.card
                        color: Theme.roles.surface2
                        AppIcon {
                            anchors.centerIn: parent
                            name: "play_circle_outline"
                            size: 40
                            color: Qt.alpha(Theme.roles.textMuted, 0.4)
                        }
                    }
                    AppCachedImage {
                        id: picture
                        anchors.fill: parent
                        url: panel.destination.selectedThumbnails[0]
                        fallbackUrl: panel.destination.selectedThumbnails[1]
                        identity: panel.destination.selectedUrl
                        decodeAt: Qt.size(640, 360)
                        backgroundColor: Theme.roles.surface2
                        errorView: Component {
                            Rectangle {
                                radius: Theme.radius.card
                                color: Theme.roles.surface2
                                // In a corner: the play sign stands in the centre.
                                AppIcon {
                                    anchors.left: parent.left
                                    anchors.top: parent.top
                                    anchors.margins: 12
                                    name: "broken_image"
                                    size: 24
                                    color: Theme.roles.textMuted
                                }
                            }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.radius.card
                        color: Qt.rgba(0, 0, 0, 0.32)
                        AppIcon {
                            anchors.centerIn: parent
                            name: "play_arrow"
                            size: 56
                            color: "white"
                        }
                    }
                    Rectangle {
                        visible: panel.destination.selectedDuration.length > 0
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 8
                        width: duration.implicitWidth + 12
                        height: duration.implicitHeight + 4
                        radius: 4
                        color: Qt.rgba(0.05, 0.05, 0.05, 0.85)
                        AppText {
                            id: duration
                            anchors.centerIn: parent
                            text: panel.destination.selectedDuration
                            textStyle: Theme.type.labelMedium
                            color: "white"
                        }
                    }
                    HoverHandler { cursorShape: Qt.PointingHandCursor }
                    TapHandler { onTapped: panel.destination.previewSelected(thumbnail) }
                }
                AppText {
                    objectName: "explore-detail-title"
                    Layout.fillWidth: true
                    text: panel.destination.selectedTitle
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    textStyle: Theme.type.titleMedium
                }
                AppText {
                    visible: text.length > 0
                    Layout.fillWidth: true
                    text: panel.destination.selectedByline
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.roles.textSecondary
                }
                RowLayout {
                    objectName: "explore-detail-facts"
                    visible: panel.destination.detailFacts.length > 0
                    Layout.fillWidth: true
                    spacing: 6
                    AppIcon {
                        Layout.alignment: Qt.AlignTop
                        name: "info"
                        size: 16
                        color: Theme.roles.textMuted
                    }
                    AppText {
                        Layout.fillWidth: true
                        text: panel.destination.detailFacts
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textSecondary
                    }
                }
                Loader {
                    Layout.fillWidth: true
                    Layout.topMargin: 6
                    sourceComponent: panel.destination.detailView === "loading" ? loadingQualities
                                   : panel.destination.detailView === "failed" ? failedQualities
                                   : panel.destination.detailView === "shown" ? qualities : null
                }
            }
        }
        Item {
            visible: panel.channel
            Layout.fillHeight: true
        }
        AppButton {
            objectName: "explore-detail-download"
            visible: !panel.channel
            enabled: !panel.preparing
            Layout.fillWidth: true
            iconName: panel.preparing ? "" : "download"
            text: L10n.tr.text(panel.preparing ? "youtubeSearch.preparing" : "youtubeSearch.download")
            onClicked: panel.destination.downloadSelected()
            AppBusyIndicator {
                visible: panel.preparing
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 16
                width: 16
                height: 16
            }
        }
    }

    Component {
        id: loadingQualities
        ColumnLayout {
            objectName: "explore-detail-loading"
            spacing: 8
            RowLayout {
                spacing: 8
                AppBusyIndicator {
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                }
                AppText {
                    text: L10n.tr.text("youtubeSearch.loadingQuality")
                    color: Theme.roles.textSecondary
                }
            }
            Repeater {
                model: 3
                delegate: Rectangle {
                    required property int index
                    Layout.fillWidth: true
                    Layout.preferredHeight: 48
                    radius: Theme.radius.card
                    color: Theme.roles.surface2
                    clip: true
                    ShimmerPlaceholder { anchors.fill: parent }
                    SelectionEdge { shown: parent.index === 0 }
                }
            }
        }
    }
    Component {
        id: failedQualities
        Rectangle {
            objectName: "explore-detail-error"
            implicitHeight: failure.implicitHeight + 24
            radius: Theme.radius.card
            color: Qt.alpha(Theme.roles.danger, 0.1)
            border.color: Qt.alpha(Theme.roles.danger, 0.4)
            RowLayout {
                id: failure
                anchors.fill: parent
                anchors.margins: 12
                spacing: 8
                AppIcon {
                    name: "warning"
                    size: 20
                    color: Theme.roles.danger
                }
                AppText {
                    Layout.fillWidth: true
                    text: L10n.tr.text("youtubeSearch.qualityError")
                    wrapMode: Text.Wrap
                    color: Theme.roles.danger
                }
            }
        }
    }
    Component {
        id: qualities
        ColumnLayout {
            objectName: "explore-detail-qualities"
            spacing: 8
            AppText {
                text: L10n.tr.text("youtubeSearch.availableQuality")
                textStyle: Theme.type.titleSmall
            }
            Repeater {
                model: panel.destination.videoQualities
                delegate: ExploreQualityCard {
                    required property var modelData
                    required property int index
                    objectName: "explore-quality-video-" + index
                    Layout.fillWidth: true
                    title: modelData.title
                    detail: modelData.detail
                    best: modelData.best
                    preparing: panel.preparing
                    canDownload: true
                    onPressed: panel.destination.downloadSelected()
                }
            }
            AppText {
                objectName: "explore-detail-audio-heading"
                visible: panel.destination.audioQualities.length > 0
                Layout.topMargin: 4
                text: L10n.tr.text("youtubeSearch.audioOnly")
                textStyle: Theme.type.labelLarge
                color: Theme.roles.textSecondary
            }
            Repeater {
                model: panel.destination.audioQualities
                delegate: ExploreQualityCard {
                    required property var modelData
                    required property int index
                    objectName: "explore-quality-audio-" + index
                    Layout.fillWidth: true
                    title: modelData.title
                    detail: modelData.detail
                    best: false
                    preparing: panel.preparing
                    canDownload: true
                    onPressed: panel.destination.downloadSelected()
                }
            }
            Rectangle {
                objectName: "explore-detail-no-formats"
                visible: panel.destination.videoQualities.length === 0
                         && panel.destination.audioQualities.length === 0
                Layout.fillWidth: true
                implicitHeight: none.implicitHeight + 24
                radius: Theme.radius.card
                color: Theme.roles.surface2
                AppText {
                    id: none
                    anchors.fill: parent
                    anchors.margins: 12
                    text: L10n.tr.text("youtubeSearch.noFormats")
                    wrapMode: Text.Wrap
                    color: Theme.roles.textSecondary
                }
            }
        }
    }
}
