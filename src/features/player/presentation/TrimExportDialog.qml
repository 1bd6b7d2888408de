import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// Exports the marked range of the video: fast or precise, its progress,
// and its end, the new file or a failure to retry. While the export runs it
// has no close button and stays open whatever is clicked outside.
AppDialog {
    id: dialog
    objectName: "trim_export_dialog"
    required property TrimExportSession session
    readonly property int phase: session ? session.state : TrimExportSession.Idle
    readonly property bool exporting: phase === TrimExportSession.Exporting

    maximumWidth: 460
    minimumWidth: 360
    height: Math.min(implicitHeight, (parent ? parent.height : implicitHeight) * 0.86)
    closePolicy: AppDialog.NoAutoClose
    title: ""

    header: RowLayout {
        spacing: 8
        AppIcon {
            Layout.leftMargin: 24
            Layout.topMargin: 20
            name: "content_cut"
            color: Theme.roles.accent
        }
        AppText {
            Layout.topMargin: 20
            Layout.fillWidth: true
            font.bold: true
            textStyle: Theme.type.titleMedium
            text: L10n.tr.text("player.trimVideo")
        }
        AppIconButton {
            objectName: "trim_export_close"
            Layout.rightMargin: 16
            Layout.topMargin: 12
            visible: !dialog.exporting
            iconName: "close"
            text: L10n.tr.text("common.close")
            onClicked: dialog.session.dismiss()
        }
    }

    // qmllint disable deferred-property-id unqualified
    contentItem: Flickable {
        implicitWidth: body.implicitWidth
        implicitHeight: body.implicitHeight
        contentHeight: body.implicitHeight
        clip: true
        ColumnLayout {
            id: body
            width: parent.width
            spacing: 16

            // From, an arrow, to, and the length.
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ColumnLayout {
                    spacing: 2
                    AppText { color: Theme.roles.textSecondary; text: L10n.tr.text("player.trim.from") }
                    AppText {
                        objectName: "trim_export_from"
                        font.family: "monospace"
                        font.bold: true
                        text: dialog.session ? L10n.tr.ltrIsolate(dialog.session.fromText) : ""
                    }
                }
                AppIcon { name: "arrow_forward"; rotation: L10n.rightToLeft ? 180 : 0 }
                ColumnLayout {
                    spacing: 2
                    AppText { color: Theme.roles.textSecondary; text: L10n.tr.text("player.trim.to") }
                    AppText {
                        objectName: "trim_export_to"
                        font.family: "monospace"
                        font.bold: true
                        text: dialog.session ? L10n.tr.ltrIsolate(dialog.session.toText) : ""
                    }
                }
                Item { Layout.fillWidth: true }
                Rectangle {
                    radius: 10
                    color: Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.14)
                    implicitWidth: lengthText.implicitWidth + 16
                    implicitHeight: lengthText.implicitHeight + 6
                    AppText {
                        id: lengthText
                        objectName: "trim_export_length"
                        anchors.centerIn: parent
                        font.family: "monospace"
                        font.bold: true
                        color: Theme.roles.accent
                        text: dialog.session ? L10n.tr.ltrIsolate(dialog.session.lengthText) : ""
                    }
                }
            }

            // Idle: the mode, then the name the copy gets.
            ColumnLayout {
                Layout.fillWidth: true
                visible: dialog.phase === TrimExportSession.Idle
                spacing: 8
                AppText { font.bold: true; text: L10n.tr.text("player.trim.mode") }
                Repeater {
                    model: ListModel {
                        ListElement { precise: false; glyph: "bolt"; titleKey: "player.trim.fastTitle"; subtitleKey: "player.trim.fastSubtitle" }
                        ListElement { precise: true; glyph: "high_quality"; titleKey: "player.trim.preciseTitle"; subtitleKey: "player.trim.preciseSubtitle" }
                    }
                    Rectangle {
                        id: option
                        required property bool precise
                        required property string glyph
                        required property string titleKey
                        required property string subtitleKey
                        readonly property bool chosen: dialog.session && dialog.session.precise === precise
                        objectName: precise ? "trim_export_precise" : "trim_export_fast"
                        Layout.fillWidth: true
                        implicitHeight: optionRow.implicitHeight + 20
                        radius: 8
                        color: chosen ? Qt.rgba(Theme.roles.accent.r, Theme.roles.accent.g, Theme.roles.accent.b, 0.08)
                                      : "transparent"
                        border.width: chosen ? 2 : 1
                        border.color: chosen ? Theme.roles.accent : Theme.roles.border
                        signal clicked()
                        onClicked: dialog.session.precise = option.precise
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: option.clicked()
                        }
                        RowLayout {
                            id: optionRow
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 10
                            AppIcon {
                                name: option.chosen ? "radio_button_checked" : "radio_button_unchecked"
                                color: option.chosen ? Theme.roles.accent : Theme.roles.textSecondary
                            }
                            AppIcon { name: option.glyph; color: Theme.roles.accent }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 2
                                AppText { font.bold: true; text: L10n.tr.text(option.titleKey) }
                                AppText {
                                    Layout.fillWidth: true
                                    wrapMode: Text.NoWrap
                                    elide: Text.ElideRight
                                    color: Theme.roles.textSecondary
                                    text: L10n.tr.text(option.subtitleKey)
                                }
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    AppIcon { name: "video_file" }
                    AppText {
                        objectName: "trim_export_name"
                        Layout.fillWidth: true
                        elide: Text.ElideMiddle
                        text: dialog.session ? dialog.session.previewName : ""
                    }
                }
            }

            // Exporting: the bar, the time done and the share.
            ColumnLayout {
                Layout.fillWidth: true
                visible: dialog.exporting
                spacing: 6
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 6
                    radius: 3
                    color: Theme.tone.border
                    Rectangle {
                        objectName: "trim_export_progress"
                        width: parent.width * (dialog.session ? dialog.session.progress : 0)
                        height: parent.height
                        radius: 3
                        color: Theme.roles.accent
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    AppText {
                        Layout.fillWidth: true
                        color: Theme.roles.textSecondary
                        text: dialog.session ? L10n.tr.named("player.trim.processing", {
                            processed: L10n.tr.ltrIsolate(dialog.session.processedText),
                            total: L10n.tr.ltrIsolate(dialog.session.lengthText)
                        }) : ""
                    }
                    AppText {
                        objectName: "trim_export_percent"
                        font.bold: true
                        text: dialog.session ? L10n.tr.ltrIsolate(dialog.session.percent + "%") : ""
                    }
                }
            }

            // The end: the new file, or the failure.
            Rectangle {
                id: result
                Layout.fillWidth: true
                visible: dialog.phase === TrimExportSession.Completed || dialog.phase === TrimExportSession.Error
                readonly property bool done: dialog.phase === TrimExportSession.Completed
                readonly property color tint: done ? Theme.roles.success : Theme.roles.danger
                implicitHeight: resultRow.implicitHeight + 24
                radius: 8
                color: Qt.rgba(tint.r, tint.g, tint.b, 0.12)
                border.color: Qt.rgba(tint.r, tint.g, tint.b, 0.5)
                RowLayout {
                    id: resultRow
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 10
                    AppIcon { name: result.done ? "check_circle" : "error"; color: result.tint; size: 24 }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        AppText {
                            objectName: "trim_export_result"
                            Layout.fillWidth: true
                            wrapMode: Text.Wrap
                            color: result.tint
                            font.bold: true
                            text: L10n.tr.text(result.done ? "player.trim.completed" : "player.trim.failed")
                        }
                        AppText {
                            objectName: "trim_export_output"
                            Layout.fillWidth: true
                            visible: result.done && text.length > 0
                            elide: Text.ElideMiddle
                            text: dialog.session ? dialog.session.outputName : ""
                        }
                    }
                }
            }
        }
    }

    // qmllint enable deferred-property-id unqualified
    footer: PlayerDialogActions {
        AppButton {
            objectName: "trim_export_cancel"
            visible: dialog.phase === TrimExportSession.Idle || dialog.exporting
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.exporting ? dialog.session.cancelExport() : dialog.session.dismiss()
        }
        AppButton {
            objectName: "trim_export_start"
            visible: dialog.phase === TrimExportSession.Idle
            iconName: "content_cut"
            text: L10n.tr.text("player.trimExport")
            onClicked: dialog.session.startExport()
        }
        AppButton {
            objectName: "trim_export_show_in_folder"
            visible: dialog.phase === TrimExportSession.Completed && dialog.session.outputName.length > 0
            variant: "outlined"
            iconName: "folder_open"
            text: L10n.tr.contextMenuLabel("showInFolder")
            onClicked: dialog.session.showInFolder()
        }
        AppButton {
            objectName: "trim_export_done"
            visible: dialog.phase === TrimExportSession.Completed
            text: L10n.tr.text("player.done")
            onClicked: dialog.session.dismiss()
        }
        AppButton {
            objectName: "trim_export_close_button"
            visible: dialog.phase === TrimExportSession.Error
            variant: "text"
            text: L10n.tr.text("player.close")
            onClicked: dialog.session.dismiss()
        }
        AppButton {
            objectName: "trim_export_retry"
            visible: dialog.phase === TrimExportSession.Error
            text: L10n.tr.text("common.retry")
            onClicked: dialog.session.retry()
        }
    }
}
