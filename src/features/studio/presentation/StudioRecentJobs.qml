pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The newest jobs of the queue with the actions that fit each.
StudioPanelCard {
    id: recent
    objectName: "studio-recent-jobs"
    required property StudioRecentJobsModel jobs
    signal logRequested(string jobId)
    signal libraryRequested()
    spacing: 0

    Column {
        visible: recent.jobs.totalJobs === 0
        width: parent.width
        spacing: 6
        AppIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "inbox"
            size: 28
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text("studio.recent.emptyTitle")
            weight: Font.DemiBold
            color: Theme.roles.text
        }
        AppText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: L10n.tr.text("studio.recent.emptyBody")
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textMuted
        }
    }
    Repeater {
        id: tiles
        model: recent.jobs
        delegate: Item {
            id: tile
            required property int index
            required property string jobId
            required property string name
            required property string status
            required property string statusLine
            required property real progress
            required property bool active
            required property bool canPlay
            readonly property color tone: glyph.tone
            objectName: "studio-job-" + index
            width: recent.width - 40
            implicitHeight: 64
            Rectangle {
                visible: tile.index > 0
                width: parent.width
                height: 1
                color: Theme.tone.border
            }
            StudioStatusGlyph {
                id: glyph
                x: 0
                anchors.verticalCenter: parent.verticalCenter
                status: tile.status
            }
            Column {
                x: 46
                anchors.verticalCenter: parent.verticalCenter
                width: tile.width - 46 - actions.width - 8
                spacing: 3
                AppText {
                    width: parent.width
                    text: tile.name
                    elide: Text.ElideMiddle
                    weight: Font.DemiBold
                    color: Theme.roles.text
                }
                AppText {
                    objectName: "studio-job-status-" + tile.index
                    width: parent.width
                    text: tile.statusLine
                    elide: Text.ElideRight
                    maximumLineCount: 2
                    wrapMode: Text.Wrap
                    textStyle: Theme.type.bodySmall
                    weight: tile.status === "completed" ? Font.DemiBold : Font.Normal
                    color: tile.status === "completed" || tile.status === "failed" ? tile.tone : Theme.roles.textSecondary
                }
                AppProgressBar {
                    visible: tile.active
                    width: parent.width
                    value: tile.progress
                    indeterminate: tile.progress <= 0
                    barColor: Theme.roles.accent
                    trackColor: Theme.withAlpha(Theme.roles.accent, 0.12)
                }
            }
            Row {
                id: actions
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                AppIconButton {
                    visible: tile.active
                    iconName: "close"
                    Accessible.name: L10n.tr.text("common.cancel")
                    onClicked: recent.jobs.cancel(tile.jobId)
                }
                AppIconButton {
                    objectName: "studio-job-play-" + tile.index
                    visible: tile.canPlay
                    iconName: "play_arrow"
                    Accessible.name: L10n.tr.text("studio.job.play")
                    onClicked: recent.jobs.play(tile.jobId)
                }
                AppIconButton {
                    visible: tile.status === "completed"
                    iconName: "folder_open"
                    Accessible.name: L10n.tr.text("studio.job.openFolder")
                    onClicked: recent.jobs.reveal(tile.jobId)
                }
                AppIconButton {
                    visible: tile.status === "failed"
                    iconName: "refresh"
                    Accessible.name: L10n.tr.text("common.retry")
                    onClicked: recent.jobs.retry(tile.jobId)
                }
                AppIconButton {
                    objectName: "studio-job-log-" + tile.index
                    visible: tile.status === "completed" || tile.status === "failed"
                    iconName: "note"
                    Accessible.name: L10n.tr.text("studio.viewLog")
                    onClicked: recent.logRequested(tile.jobId)
                }
                AppIconButton {
                    visible: !tile.active
                    iconName: "close"
                    Accessible.name: L10n.tr.text("studio.job.dismiss")
                    onClicked: recent.jobs.dismiss(tile.jobId)
                }
            }
        }
    }
    Item {
        visible: recent.jobs.totalJobs > 0
        width: parent.width
        height: 44
        Rectangle {
            width: parent.width
            height: 1
            color: Theme.tone.border
        }
        AppButton {
            objectName: "studio-open-library"
            anchors.verticalCenter: parent.verticalCenter
            variant: "text"
            iconName: "arrow_forward"
            // The arrow follows the text, whichever way the language runs.
            LayoutMirroring.enabled: !L10n.rightToLeft
            LayoutMirroring.childrenInherit: true
            text: recent.jobs.totalJobs > tiles.count
                  ? L10n.tr.named("studio.recent.seeAll", {count: recent.jobs.totalJobs})
                  : L10n.tr.text("studio.recent.openLibrary")
            onClicked: recent.libraryRequested()
        }
    }
}
