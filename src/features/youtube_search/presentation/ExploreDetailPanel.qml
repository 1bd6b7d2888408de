import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// The selected result beside the results. A video: its title and channel,
// its qualities once extracted, the failure's reason, and its download. A
// channel: its panel, made anew for each time a channel is shown here.
// The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
// qmllint disable unqualified
Rectangle {
    id: panel
    required property ExploreDestination destination
    readonly property bool channel: destination.detailView === "channel"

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
                text: panel.channel ? "" : panel.destination.selectedTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                textStyle: Theme.type.titleMedium
            }
            AppIconButton {
                objectName: "explore-detail-close"
                iconName: "close"
                text: L10n.tr.text("common.close")
                onClicked: panel.destination.clearSelection()
            }
        }
        AppText {
            visible: !panel.channel
            text: panel.destination.selectedChannel
            textFormat: Text.PlainText
            color: Theme.roles.textSecondary
        }
        AppBusyIndicator {
            objectName: "explore-detail-loading"
            visible: panel.destination.detailView === "loading"
            width: 24
            height: 24
        }
        AppText {
            objectName: "explore-detail-error"
            visible: panel.destination.detailView === "failed"
            Layout.fillWidth: true
            text: panel.destination.detailError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.roles.danger
        }
        Repeater {
            model: panel.destination.detailView === "shown" ? panel.destination.qualityRows : []
            delegate: AppText {
                required property string modelData
                objectName: "explore-quality-" + modelData
                text: modelData
            }
        }
        Item { Layout.fillHeight: true }
        AppButton {
            objectName: "explore-detail-download"
            visible: !panel.channel
            enabled: !panel.destination.downloadBusy
            Layout.fillWidth: true
            iconName: "download"
            text: L10n.tr.text("youtubeSearch.download")
            onClicked: panel.destination.downloadSelected()
        }
    }
}
