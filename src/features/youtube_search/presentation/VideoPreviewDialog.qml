import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.Browser
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui
import Korvel.YouTubeSearch

// A video's page played in place before it is downloaded, with its title
// and channel, the desktop's browser and the download one press away.
AppDialog {
    id: dialog
    objectName: "video-preview-dialog"
    required property ExploreVideoPreview preview

    // A page gone full screen takes the window, and the window the screen,
    // until the page leaves it or the dialog closes.
    readonly property AppWebView page: pageLoader.item as AppWebView
    readonly property bool fullScreen: page ? page.fullScreen : false
    property int windowVisibility: Window.Windowed
    onFullScreenChanged: {
        const window = dialog.parent ? dialog.parent.Window.window : null
        if (!window)
            return
        if (fullScreen) {
            windowVisibility = window.visibility
            window.visibility = Window.FullScreen
        } else if (window.visibility === Window.FullScreen) {
            window.visibility = windowVisibility
        }
    }
    onClosed: if (page && fullScreen) page.leaveFullScreen()

    maximumWidth: fullScreen && parent ? parent.width + 80 : 780
    minimumWidth: fullScreen && parent ? parent.width + 80 : Math.min(780, parent ? parent.width - 80 : 780)
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 0
    topPadding: 0

    Connections {
        target: dialog.preview
        function onCloseRequested() { dialog.close() }
    }

    // The ids inside only make the content load with the dialog, which it does anyway.
    // qmllint disable deferred-property-id
    contentItem: ColumnLayout {
        // qmllint enable deferred-property-id
        spacing: 0
        Rectangle {
            id: player
            objectName: "video-preview-player"
            Layout.fillWidth: true
            Layout.preferredHeight: dialog.fullScreen && dialog.parent ? dialog.parent.height - 48 : width * 9 / 16
            color: "black"
            radius: Theme.radius.dialog
            clip: true
            Loader {
                id: pageLoader
                anchors.fill: parent
                active: dialog.preview.view === "shown"
                // The linter of Qt 6.4 takes the dialog's id as unknown inside an inline component.
                // qmllint disable unqualified
                sourceComponent: AppWebView {
                    controller: dialog.preview.webView as AppWebViewController
                    // qmllint enable unqualified
                    popupBlocking: true
                    scriptWindows: false
                    fullScreenAllowed: true
                    playsWithoutGesture: true
                }
            }
            AppButton {
                objectName: "video-preview-browser-fallback"
                anchors.centerIn: parent
                visible: dialog.preview.view === "unavailable"
                iconName: "open_in_new"
                text: L10n.tr.text("youtubeSearch.openInBrowser")
                onClicked: dialog.preview.openInBrowser()
            }
            AppBusyIndicator {
                objectName: "video-preview-spinner"
                anchors.centerIn: parent
                width: 28
                height: 28
                visible: dialog.preview.view === "starting" || dialog.preview.loading
            }
        }
        ColumnLayout {
            visible: !dialog.fullScreen
            Layout.fillWidth: true
            Layout.margins: 20
            spacing: 6
            AppText {
                objectName: "video-preview-title"
                Layout.fillWidth: true
                text: dialog.preview.title
                textFormat: Text.PlainText
                textStyle: Theme.type.titleMedium
                weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            AppText {
                Layout.fillWidth: true
                visible: dialog.preview.channel.length > 0
                text: dialog.preview.channel
                textFormat: Text.PlainText
                color: Theme.roles.textSecondary
                maximumLineCount: 1
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 10
                spacing: 8
                AppButton {
                    objectName: "video-preview-open-in-browser"
                    variant: "text"
                    text: L10n.tr.text("youtubeSearch.openInBrowser")
                    onClicked: dialog.preview.openInBrowser()
                }
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "video-preview-close"
                    variant: "text"
                    text: L10n.tr.text("common.close")
                    onClicked: dialog.preview.close()
                }
                AppButton {
                    objectName: "video-preview-download"
                    iconName: "download"
                    text: L10n.tr.text("youtubeSearch.download")
                    onClicked: dialog.preview.download()
                }
            }
        }
    }
}
