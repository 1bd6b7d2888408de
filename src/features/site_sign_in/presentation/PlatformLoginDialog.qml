import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Korvel.Browser
import Korvel.SiteSignIn
import Korvel.L10n
import Korvel.Ui

// Signing in to a site: its sign-in page in the shared web view profile,
// the state of the sign-in above it, Done to check the cookies now.
AppDialog {
    id: dialog
    objectName: "platform-login-dialog"
    required property PlatformLoginController controller
    // The sign-in page's web view, in authentication mode.
    required property AppWebViewController webView

    closePolicy: Popup.NoAutoClose
    width: parent ? Math.min(parent.width - 48, 1040) : 1040
    height: parent ? Math.min(parent.height - 48, 820) : 820
    padding: 0
    topPadding: 0

    readonly property color toneColor: {
        switch (dialog.controller.status) {
        case PlatformLoginController.LoginDetected:
        case PlatformLoginController.Success: return "#16a34a"
        case PlatformLoginController.ExtractingCookies: return "#2563eb"
        case PlatformLoginController.Failed: return "#dc2626"
        default: return "#0891b2"
        }
    }

    Connections {
        target: dialog.controller
        function onFinished() { dialog.close() }
    }

    header: Pane {
        padding: 12
        RowLayout {
            anchors.fill: parent
            spacing: 8
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Label {
                    objectName: "platform-login-title"
                    Layout.fillWidth: true
                    text: L10n.tr.named("platformLogin.title", {platform: dialog.controller.properName})
                    font.bold: true
                    font.pixelSize: 17
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: dialog.controller.loading ? L10n.tr.text("platformLogin.loading")
                                                    : dialog.controller.statusText
                    color: "#6b7280"
                    elide: Text.ElideRight
                }
            }
            ToolButton {
                objectName: "platform-login-refresh"
                text: "\u21bb"
                onClicked: dialog.controller.reload()
                ToolTip.visible: hovered
                ToolTip.text: L10n.tr.text("browser.refresh")
                Accessible.name: L10n.tr.text("browser.refresh")
            }
            Button {
                id: doneButton
                objectName: "platform-login-done"
                readonly property bool detected: dialog.controller.status === PlatformLoginController.LoginDetected
                readonly property bool busy: dialog.controller.status === PlatformLoginController.ExtractingCookies
                enabled: !busy
                text: (busy ? "" : (detected ? "\u2714 " : "\u2713 ")) + L10n.tr.text("player.done")
                highlighted: detected
                onClicked: dialog.controller.donePressed()
                AppStockBusyIndicator {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    visible: doneButton.busy
                }
            }
            ToolButton {
                objectName: "platform-login-close"
                text: "\u2715"
                onClicked: dialog.controller.close()
                ToolTip.visible: hovered
                ToolTip.text: L10n.tr.text("platformLogin.cancel")
                Accessible.name: L10n.tr.text("platformLogin.cancel")
            }
        }
    }

    // The ids inside only make the content load with the dialog, which it does anyway.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 0

        Rectangle {
            objectName: "platform-login-status"
            Layout.fillWidth: true
            Layout.margins: 8
            implicitHeight: statusRow.implicitHeight + 12
            radius: 6
            color: Qt.rgba(dialog.toneColor.r, dialog.toneColor.g, dialog.toneColor.b, 0.10)
            border.color: Qt.rgba(dialog.toneColor.r, dialog.toneColor.g, dialog.toneColor.b, 0.35)
            RowLayout {
                id: statusRow
                anchors.fill: parent
                anchors.margins: 6
                spacing: 8
                AppStockBusyIndicator {
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    visible: dialog.controller.status === PlatformLoginController.ExtractingCookies
                }
                Label {
                    visible: dialog.controller.status !== PlatformLoginController.ExtractingCookies
                    color: dialog.toneColor
                    text: {
                        switch (dialog.controller.status) {
                        case PlatformLoginController.LoginDetected:
                        case PlatformLoginController.Success: return "\u2714"
                        case PlatformLoginController.Failed: return "\u26a0"
                        default: return "\u231b"
                        }
                    }
                }
                Label {
                    Layout.fillWidth: true
                    text: dialog.controller.statusText
                    color: dialog.toneColor
                    elide: Text.ElideRight
                }
            }
        }

        AppStockProgressBar {
            Layout.fillWidth: true
            visible: dialog.controller.loading
            busy: true
        }

        Rectangle {
            objectName: "platform-login-error"
            Layout.fillWidth: true
            Layout.margins: 8
            visible: dialog.controller.errorMessage !== ""
            implicitHeight: errorRow.implicitHeight + 12
            radius: 6
            color: "#fee2e2"
            border.color: "#fca5a5"
            RowLayout {
                id: errorRow
                anchors.fill: parent
                anchors.margins: 6
                Label {
                    text: "\u26a0"
                    color: "#991b1b"
                }
                Label {
                    Layout.fillWidth: true
                    text: dialog.controller.errorMessage
                    color: "#991b1b"
                    wrapMode: Text.Wrap
                }
                Button {
                    text: L10n.tr.text("common.retry")
                    flat: true
                    onClicked: dialog.controller.reload()
                }
            }
        }

        AppWebView {
            id: webView
            objectName: "platform-login-web-view"
            Layout.fillWidth: true
            Layout.fillHeight: true
            controller: dialog.webView
        }
    }
}
