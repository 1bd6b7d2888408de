import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// The selected video beside the results: its title and channel, its
// qualities once extracted, the failure's reason, and its download.
Rectangle {
    id: panel
    required property ExploreDestination destination

    objectName: "explore-detail-panel"
    color: Theme.tone.surface1
    border.color: Theme.tone.border

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: panel.destination.selectedTitle
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                textStyle: Theme.type.titleMedium
            }
            AppIconButton {
                iconName: "close"
                text: L10n.tr.text("common.close")
                onClicked: panel.destination.clearSelection()
            }
        }
        AppText {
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
            visible: panel.destination.detailView !== "channel"
            enabled: !panel.destination.downloadBusy
            Layout.fillWidth: true
            iconName: "download"
            text: L10n.tr.text("youtubeSearch.download")
            onClicked: panel.destination.downloadSelected()
        }
    }
}
