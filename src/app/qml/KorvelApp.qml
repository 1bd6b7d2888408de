import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Korvel.App
import Korvel.Assistant
import Korvel.DownloadDetail
import Korvel.L10n
import Korvel.Home
import Korvel.Player
import Korvel.Shell
import Korvel.Support
import Korvel.Library
import Korvel.Studio
import Korvel.Theme
import Korvel.Ui

// The root view: the main window and its entry gate.
ApplicationWindow {
    id: root
    required property AppEntryGate entryGate
    required property AppUpdateOffer updateOffer
    required property AppScaffoldState shellState
    required property HomeScreenState homeState
    // The browser screen's state; its types load with its view.
    required property QtObject browserState
    // The companion browser's launcher; none under the in-app browser.
    property QtObject browserLauncher: null
    required property FloatingVideoHost playback
    required property bool startHidden
    property MessagesPanelModel messagesPanel: null
    property DownloadDetailHost detailHost: null
    property StudioScreenController studio: null
    property SupportScreenHost support: null
    property AssistantScreenModel assistant: null
    property LibraryScreenHost library: null
    property DatabaseRecoveryPrompt databaseRecovery: null
    // The Following destination, in the brands that have one on their rail.
    property QtObject following: null
    property QtObject explore: null

    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    title: Brand.name
    visible: !root.startHidden
    color: Theme.roles.background
    // The window service hides the native title bar: the shell draws its own.
    // Arabic lays the whole interface out from right to left, popups included.
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    onClosing: function (close) {
        if (root.entryGate.onWindowClose()) {
            close.accepted = false
        } else if (root.entryGate.screen === AppEntryGate.Shell) {
            // The shell decides between the tray, minimizing and quitting.
            close.accepted = false
            root.shellState.onWindowClose()
        }
    }
    onVisibilityChanged: root.shellState.setWindowFrameState(root.visibility === Window.Maximized,
                                                             root.visibility === Window.FullScreen)
    onActiveChanged: if (root.active) root.shellState.onWindowFocus()
    onXChanged: root.shellState.onWindowMovedOrResized()
    onYChanged: root.shellState.onWindowMovedOrResized()
    onWidthChanged: root.shellState.onWindowMovedOrResized()
    onHeightChanged: root.shellState.onWindowMovedOrResized()

    ToastHost {}

    // A required update covers everything until it is installed.
    MandatoryUpdateGate {
        anchors.fill: parent
        blocking: root.homeState.banners.gate.blocking
        offeredVersion: root.homeState.banners.gate.offeredVersion
        model: root.homeState.banners.gate.model
        translator: function(key, args) { return L10n.tr.named(key, args) }

        // A translation file that cannot be read replaces the whole application.
        Loader {
            anchors.fill: parent
            sourceComponent: L10n.loadError.length > 0 ? localizationError : entryPoint
        }
    }
    Connections {
        target: root.homeState.banners.gate
        function onQuitRequested() { root.shellState.quitNow("update_gate") }
    }

    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    Component {
        id: entryPoint
        AppEntryPoint {
            entryGate: root.entryGate
            updateOffer: root.updateOffer
            shellState: root.shellState
            homeState: root.homeState
            browserState: root.browserState
            browserLauncher: root.browserLauncher
            messagesPanel: root.messagesPanel
            detailHost: root.detailHost
            studio: root.studio
            support: root.support
            assistant: root.assistant
            library: root.library
            databaseRecovery: root.databaseRecovery
            following: root.following
            explore: root.explore
            playback: root.playback
        }
    }
    Component {
        id: localizationError
        LocalizationErrorView {
            errorText: L10n.loadError
        }
    }
    // qmllint enable unqualified
}
