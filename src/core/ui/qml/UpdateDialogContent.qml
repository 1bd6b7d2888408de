import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui.Core

// The body of the update dialog: status title, versions, crash fixes,
// release notes, progress, notices and the buttons of the current step.
// Texts come through `translator` (key, arguments), the translations by default.
FocusScope {
    id: content
    objectName: "update-dialog"
    required property UpdateDialogModel model
    property string appName: Theme.brandName
    property Component fixBlock: null
    // (key, arguments) to text: a JS function, which only var holds.
    property var translator: function(key, args) { return L10n.tr.named(key, args); }

    function tr(key, args) {
        const translate = content.translator;
        return translate(key, Object.assign({ "appName": content.appName }, args !== undefined && args !== null ? args : {}));
    }

    readonly property int effective: model.effectiveStatus
    readonly property color statusColor: {
        switch (effective) {
        case UpdateDialogModel.Idle: return Theme.scheme.onSurfaceVariant;
        case UpdateDialogModel.ReadyToInstall: return Theme.tone.success;
        case UpdateDialogModel.Failed: return Theme.scheme.error;
        default: return Theme.tone.info;
        }
    }
    readonly property string statusIcon: {
        switch (effective) {
        case UpdateDialogModel.Idle: return "system_update";
        case UpdateDialogModel.Downloading: return "downloading";
        case UpdateDialogModel.WaitingToRetry: return "schedule";
        case UpdateDialogModel.Verifying: return "verified";
        case UpdateDialogModel.ReadyToInstall: return "check_circle";
        case UpdateDialogModel.Installing: return "install";
        default: return "error_outline";
        }
    }

    implicitWidth: 480
    implicitHeight: column.implicitHeight

    component InlineNotice: Rectangle {
        id: notice
        property color tint
        property string iconName
        property alias text: noticeText.text
        Layout.fillWidth: true
        implicitHeight: noticeRow.implicitHeight + 16
        radius: Theme.radius.input
        color: Theme.withAlpha(tint, Theme.dark ? 0.16 : 0.09)
        border.width: 1
        border.color: Theme.withAlpha(tint, Theme.dark ? 0.3 : 0.2)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: noticeText.text
        RowLayout {
            id: noticeRow
            anchors.fill: parent
            anchors.margins: 8
            spacing: 8
            AppIcon {
                name: notice.iconName
                size: 16
                color: notice.tint
                Layout.alignment: Qt.AlignTop
            }
            AppText {
                id: noticeText
                Layout.fillWidth: true
                textStyle: Theme.type.bodySmall
                weight: Font.DemiBold
                color: Theme.scheme.onSurface
            }
        }
    }

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 16

        RowLayout {
            objectName: "update-dialog-status"
            spacing: 10
            Accessible.role: Accessible.AlertMessage
            Accessible.name: titleText.text
            AppIcon {
                objectName: "update-dialog-status-icon"
                name: content.statusIcon
                size: 22
                color: content.statusColor
            }
            AppText {
                id: titleText
                Layout.fillWidth: true
                text: content.tr(content.model.titleKey)
                textStyle: Theme.type.titleLarge
                weight: Font.Bold
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: versions.implicitHeight + 24
            radius: Theme.radius.input
            color: Theme.roles.surface2
            border.width: 1
            border.color: Theme.roles.border
            RowLayout {
                id: versions
                anchors.fill: parent
                anchors.margins: 12
                ColumnLayout {
                    spacing: 2
                    AppText { text: content.tr("update.current"); textStyle: Theme.type.bodySmall; color: Theme.roles.textSecondary }
                    AppText {
                        text: "v" + content.model.currentVersion
                        weight: Font.Bold
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                }
                AppIcon {
                    Layout.fillWidth: true
                    name: LayoutMirroring.enabled ? "arrow_back" : "arrow_forward"
                    color: Theme.roles.textSecondary
                }
                ColumnLayout {
                    spacing: 2
                    AppText {
                        Layout.alignment: Qt.AlignRight
                        text: content.tr("update.latest")
                        textStyle: Theme.type.bodySmall
                        color: Theme.roles.textSecondary
                    }
                    AppText {
                        Layout.alignment: Qt.AlignRight
                        text: "v" + content.model.latestVersion
                        weight: Font.Bold
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                }
            }
        }

        Loader {
            Layout.fillWidth: true
            active: content.fixBlock !== null
            sourceComponent: content.fixBlock
        }

        ColumnLayout {
            objectName: "update-dialog-release-notes"
            Layout.fillWidth: true
            visible: content.model.showReleaseNotes
            spacing: 8
            Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.roles.border }
            AppText { text: content.tr("update.whatsNew"); textStyle: Theme.type.titleSmall }
            Flickable {
                Layout.fillWidth: true
                implicitHeight: Math.min(160, notes.implicitHeight)
                contentHeight: notes.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                AppScrollBar.vertical: AppScrollBar { policy: AppScrollBar.AlwaysOn }
                AppText {
                    id: notes
                    width: parent.width - 12
                    text: content.model.trimmedNotes
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textSecondary
                }
            }
        }

        InlineNotice {
            objectName: "update-dialog-not-applied"
            visible: content.model.showNotAppliedNotice
            tint: Theme.scheme.error
            iconName: "error_outline"
            text: content.tr("autoUpdate.notAppliedBody", { "version": content.model.latestVersion })
        }

        ColumnLayout {
            objectName: "update-dialog-progress"
            Layout.fillWidth: true
            visible: content.model.showProgress
            spacing: 6
            Accessible.role: Accessible.ProgressBar
            RowLayout {
                AppText {
                    Layout.fillWidth: true
                    text: content.tr(content.model.status === UpdateDialogModel.Verifying ? "autoUpdate.verifying"
                                                                                         : "autoUpdate.downloading")
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textSecondary
                }
                AppText {
                    visible: content.model.progressPercent >= 0
                    text: content.model.progressPercent + "%"
                    textStyle: Theme.type.bodySmall
                    color: Theme.roles.textSecondary
                }
            }
            AppProgressBar {
                Layout.fillWidth: true
                implicitHeight: 6
                barRadius: Theme.radius.input > 3 ? 3 : Theme.radius.input
                indeterminate: content.model.progressPercent < 0
                value: content.model.progress
            }
        }

        InlineNotice {
            objectName: content.effective === UpdateDialogModel.Failed ? "update-dialog-failure" : "update-dialog-status-notice"
            visible: !content.model.showProgress && content.model.statusMessageKey.length > 0
            tint: content.statusColor
            iconName: content.statusIcon
            text: content.tr(content.model.statusMessageKey, content.model.statusMessageArgs)
        }

        InlineNotice {
            objectName: "update-dialog-external-error"
            visible: content.model.websiteOpenFailed
            tint: Theme.scheme.error
            iconName: "error_outline"
            text: content.tr("update.websiteOpenFailed")
        }

        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 8
            layoutDirection: LayoutMirroring.enabled ? Qt.LeftToRight : Qt.RightToLeft
            spacing: 8

            AppButton {
                id: primary
                objectName: content.model.status === UpdateDialogModel.Failed && content.model.canDownloadInApp
                            ? "update-dialog-retry" : "update-dialog-primary-action"
                visible: content.model.primaryKey.length > 0
                text: content.tr(content.model.primaryKey)
                fillColor: Theme.roles.utilityAction
                labelColor: Theme.roles.onUtilityAction
                focus: content.model.primaryTakesFocus
                onClicked: content.model.pressPrimary()
            }
            AppButton {
                objectName: "update-dialog-later"
                visible: content.model.showLater
                variant: "text"
                text: content.tr("update.later")
                onClicked: content.model.pressLater()
            }
            AppButton {
                visible: content.model.showDismiss
                variant: "text"
                text: content.tr("autoUpdate.dismiss")
                onClicked: content.model.pressDismiss()
            }
            AppButton {
                objectName: content.model.mandatory ? "update-dialog-mandatory-website-download"
                                                    : "update-dialog-website-download"
                visible: content.model.showWebsiteButton
                variant: "text"
                iconName: "open_in_new"
                enabled: !content.model.openingWebsite
                text: content.tr("update.downloadUpdate")
                onClicked: content.model.pressWebsite()
            }
            AppButton {
                objectName: "update-dialog-quit"
                visible: content.model.showQuit
                variant: "text"
                iconName: "close"
                text: content.tr("tray.quit")
                onClicked: content.model.pressQuit()
            }
        }
    }
}
