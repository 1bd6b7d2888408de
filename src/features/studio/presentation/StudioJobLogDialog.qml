import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// The tool log of one job, as it was when opened, with a copy button.
AppDialog {
    id: dialog
    objectName: "studio-job-log"
    required property StudioRecentJobsModel jobs
    property string subtitle
    property string log
    readonly property bool hasLog: log.trim().length > 0
    maximumWidth: 720
    title: L10n.tr.text("converter.ffmpegLog.title")

    function showFor(jobId: string) {
        subtitle = jobs.inputNameOf(jobId)
        log = jobs.logOf(jobId)
        open()
    }

    // Controls defer their contents; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Column {
        spacing: 10
        AppText {
            width: 640
            text: dialog.subtitle
            elide: Text.ElideMiddle
            color: Theme.roles.textSecondary
        }
        AppText {
            visible: !dialog.hasLog
            width: 640
            horizontalAlignment: Text.AlignHCenter
            text: L10n.tr.text("converter.ffmpegLog.empty")
            color: Theme.roles.textMuted
        }
        ScrollView {
            visible: dialog.hasLog
            width: 640
            height: Math.min(420, (dialog.parent ? dialog.parent.height : 600) * 0.82 - 180)
            ScrollBar.vertical.policy: ScrollBar.AlwaysOn
            TextEdit {
                objectName: "studio-job-log-text"
                readOnly: true
                selectByMouse: true
                text: dialog.log
                font.family: dialog.jobs.fixedFontFamily
                font.pixelSize: 14
                color: Theme.roles.text
                wrapMode: TextEdit.WrapAnywhere
                width: 620
            }
        }
    }
    footer: Row {
        spacing: 8
        layoutDirection: Qt.RightToLeft
        padding: 12
        AppButton {
            text: L10n.tr.text("converter.ffmpegLog.close")
            variant: "text"
            onClicked: dialog.close()
        }
        AppButton {
            objectName: "studio-job-log-copy"
            visible: dialog.hasLog
            iconName: "content_copy"
            text: L10n.tr.text("converter.ffmpegLog.copy")
            onClicked: dialog.jobs.copyLog(dialog.log)
        }
    }
    // qmllint enable deferred-property-id
}
