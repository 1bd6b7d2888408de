import QtQuick
import QtQuick.Controls
import Korvel.CapturePopup
import Korvel.Ui

// The answer to a download asked from the popup: started (with its moving
// bar), saved (play, open folder, close), failed (details, close) or in
// need of a sign-in (open in the application, close).
Rectangle {
    id: banner
    required property FloatingCapturePopup popup
    readonly property popupPalette colors: popup.palette
    readonly property popupResultRow row: popup.result
    readonly property popupTexts texts: popup.texts

    implicitHeight: rows.implicitHeight + 8 + 12
    color: colors.surface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 1
        color: banner.colors.border
    }

    Column {
        id: rows
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.topMargin: 8
        spacing: 8

        PopupStatusBox {
            objectName: "capture_popup_result_" + banner.row.kind
            width: parent.width
            colors: banner.colors
            tone: banner.row.kind === "failed" ? banner.colors.danger
                : banner.row.kind === "authRequired" ? banner.colors.warning : banner.colors.success
            fillOpacity: banner.row.kind === "authRequired" ? 0.08 : 0.06
            glyph: banner.row.kind === "failed" ? "error_outline"
                : banner.row.kind === "authRequired" ? "lock" : "check_circle"
            iconSize: banner.row.kind === "completed" ? 18 : 20
            title: banner.row.kind === "started" ? banner.texts.stateDownloadStartedTitle
                 : banner.row.kind === "completed" ? banner.texts.stateDownloadCompleteTitle
                 : banner.row.kind === "failed" ? banner.texts.stateDownloadFailedTitle
                 : banner.texts.stateAuthRequiredTitle
            line: banner.row.kind === "failed" ? banner.row.message
                : banner.row.kind === "authRequired" ? banner.texts.stateAuthRequiredSubtitle : banner.row.filename
            lineCount: banner.row.kind === "failed" || banner.row.kind === "authRequired" ? 2 : 1
        }

        Rectangle {
            objectName: "capture_popup_recode_notice"
            visible: banner.row.kind === "started" && banner.row.recodeNotice.length > 0
            width: parent.width
            height: noticeText.implicitHeight + 16
            radius: 8
            color: Qt.rgba(banner.colors.warning.r, banner.colors.warning.g, banner.colors.warning.b, 0.08)
            border.color: Qt.rgba(banner.colors.warning.r, banner.colors.warning.g, banner.colors.warning.b, 0.28)
            AppIcon {
                id: syncIcon
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.leftMargin: 10
                anchors.topMargin: 8
                name: "sync"
                size: 15
                color: banner.colors.warning
            }
            Text {
                id: noticeText
                anchors.left: syncIcon.right
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.leftMargin: 8
                anchors.rightMargin: 10
                anchors.topMargin: 8
                text: banner.row.recodeNotice
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                lineHeight: 1.25
                color: banner.colors.textSecondary
                font.pixelSize: 14
            }
        }

        ProgressBar {
            visible: banner.row.kind === "started"
            width: parent.width
            height: 2
            indeterminate: true
            background: Rectangle {
                implicitHeight: 2
                color: banner.colors.raised
            }
            contentItem: Item {
                clip: true
                Rectangle {
                    width: rows.width / 3
                    height: 2
                    color: banner.colors.success
                    NumberAnimation on x {
                        from: -rows.width / 3
                        to: rows.width
                        duration: 1200
                        loops: Animation.Infinite
                        running: banner.visible && banner.row.kind === "started"
                    }
                }
            }
        }

        Row {
            id: completedButtons
            visible: banner.row.kind === "completed"
            width: parent.width
            spacing: 8
            TextMetrics {
                id: playMetrics
                font.pixelSize: 16
                font.weight: Font.DemiBold
                text: banner.texts.actionPlay
            }
            TextMetrics {
                id: folderMetrics
                font.pixelSize: 16
                font.weight: Font.DemiBold
                text: banner.texts.actionOpenFolder
            }
            readonly property bool playIconOnly: width - (playMetrics.advanceWidth + 28 + 18 + 8) - 8
                                                 < (folderMetrics.advanceWidth + 24 + 16 + 8) * 0.8
            PopupFilledButton {
                id: play
                objectName: "capture_popup_play"
                colors: banner.colors
                implicitHeight: 36
                width: completedButtons.playIconOnly ? 42 : playMetrics.advanceWidth + 28 + 18 + 8
                glyph: "play_arrow"
                label: completedButtons.playIconOnly ? "" : banner.texts.actionPlay
                Accessible.name: banner.texts.actionPlay
                ToolTip.visible: hovered && completedButtons.playIconOnly
                ToolTip.text: banner.texts.actionPlay
                onClicked: banner.popup.playFile()
            }
            PopupOutlinedButton {
                objectName: "capture_popup_open_folder"
                colors: banner.colors
                width: completedButtons.width - play.width - 8
                fillOpacity: 0.48
                glyph: "folder_open"
                label: banner.texts.actionOpenFolder
                onClicked: banner.popup.openSavedFolder()
            }
        }

        PopupFilledButton {
            objectName: "capture_popup_result_open"
            visible: banner.row.kind === "failed" || banner.row.kind === "authRequired"
            colors: banner.colors
            width: parent.width
            glyph: "open_in_new"
            label: banner.row.kind === "failed" ? banner.texts.actionOpenAppForDetails : banner.texts.actionOpenInApp
            onClicked: {
                if (banner.row.kind === "failed")
                    banner.popup.openAppFromResult()
                else
                    banner.popup.openInAppFromResult()
            }
        }

        PopupOutlinedButton {
            objectName: "capture_popup_result_close"
            visible: banner.row.kind !== "started"
            colors: banner.colors
            width: parent.width
            implicitHeight: banner.row.kind === "completed" ? 32 : 36
            fillOpacity: banner.row.kind === "completed" ? 0.34 : 0.42
            label: banner.texts.actionClose
            onClicked: banner.popup.dismiss()
        }
    }
}
