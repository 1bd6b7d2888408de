import QtQuick
import QtQuick.Window
import Korvel.ToolSetup
import Korvel.App
import Korvel.DownloadDetail
import Korvel.Home
import Korvel.OptionSheets
import Korvel.Player
import Korvel.Shell
import Korvel.Ui
import Korvel.Support

// Shows what the entry gate decided: bridge failure, splash, tool setup or the shell.
Item {
    id: gate
    required property AppEntryGate entryGate
    required property AppUpdateOffer updateOffer
    required property AppScaffoldState shellState
    required property HomeScreenState homeState
    property MessagesPanelModel messagesPanel: null
    property DownloadDetailHost detailHost: null
    property DatabaseRecoveryPrompt databaseRecovery: null
    required property FloatingVideoHost playback

    readonly property int screen: entryGate.screen

    Loader {
        id: content
        anchors.fill: parent
        sourceComponent: {
            switch (gate.screen) {
            case AppEntryGate.BridgeFailure: return bridgeFailure
            case AppEntryGate.Shell: return shell
            // The setup run is made as the gate turns to it.
            case AppEntryGate.ToolSetup: return gate.entryGate.toolSetup ? toolSetupScreen : splash
            default: return splash
            }
        }
        // The first screen is reported once it has been presented.
        onLoaded: gate.reportAfterFrame = true
    }

    property bool reportAfterFrame: false

    // Above every screen: a database file that cannot be used is named, and
    // set aside when the person asks.
    Loader {
        anchors.fill: parent
        z: 10
        active: gate.databaseRecovery !== null && gate.databaseRecovery.problem !== DatabaseRecoveryPrompt.None
        sourceComponent: databaseNotice
    }

    Connections {
        target: gate.Window.window
        enabled: gate.reportAfterFrame
        function onFrameSwapped() {
            gate.reportAfterFrame = false
            gate.entryGate.reportFirstScreen()
        }
    }

    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    Component {
        id: splash
        AppStartupSplash {}
    }
    Component {
        id: databaseNotice
        DatabaseDamageNotice {
            prompt: gate.databaseRecovery
            appName: Brand.name
        }
    }
    Component {
        id: bridgeFailure
        WindowCaptionFrame {
            NativeBridgeFailureScreen {
                anchors.fill: parent
                failureText: gate.entryGate.bridgeFailure
                appName: Brand.name
                logoSource: Brand.logoUrl
                updateAvailable: gate.updateOffer.available
                onReinstallRequested: gate.entryGate.openDownloadPage()
                onQuitRequested: gate.entryGate.quitFromBridgeFailure()
            }
        }
    }
    Component {
        id: toolSetupScreen
        WindowCaptionFrame {
            BinarySetupScreen {
                anchors.fill: parent
                setup: gate.entryGate.toolSetup
                appName: Brand.name
                illustrated: Brand.illustratedSetup
            }
        }
    }
    Component {
        id: shell
        AppScaffold {
            shell: gate.shellState
            logoMarkSource: Brand.logoMarkUrl
            stripAction: gate.messagesPanel ? messagesButton : null
            sidePanel: gate.messagesPanel ? messagesPanelView : null
            downloadDetail: gate.detailHost ? downloadDetailView : null
            executionDetail: gate.detailHost ? executionDetailView : null
            playbackOverlays: Component {
                PlaybackOverlays {
                    host: gate.playback
                }
            }
            historyDrawerContent: Component {
                ExtractionHistoryDrawer {
                    model: gate.homeState.historyDrawer
                }
            }
            Connections {
                target: gate.homeState
                function onCloseHistoryDrawerRequested() { gate.shellState.closeHistoryDrawer() }
            }
            homeComponent: Component {
                HomeScreen {
                    state: gate.homeState
                    manager: gate.homeState.manager
                    brandLogoSource: Brand.logoUrl
                    onToggleHistoryDrawer: gate.shellState.toggleHistoryDrawer()
                }
            }
            sortingRulesComponent: Component {
                SortingRulesScreen {
                    model: gate.homeState.sortingRules
                }
            }
            historyComponent: Component {
                DownloadsHistoryScreen {
                    id: history
                    manager: gate.homeState.manager
                    exporter: gate.homeState.historyExporter
                    onActionRequested: function (action) { gate.homeState.managerActions.run(action, history) }
                    onNotice: function (kind, text) {
                        switch (kind) {
                        case "success": AppSnackBar.success(text); break
                        case "error": AppSnackBar.error(text); break
                        default: AppSnackBar.info(text)
                        }
                    }
                }
            }
        }
    }
    Component {
        id: messagesButton
        MessagesStripButton {
            model: gate.messagesPanel
        }
    }
    Component {
        id: downloadDetailView
        DownloadDetailView {
            id: detailView
            model: gate.detailHost.open(gate.shellState.rightPanel.downloadId, detailView) // qmllint disable type
            onCloseRequested: gate.shellState.rightPanel.showQuickStart()
            playerBody: Component {
                PanelPlayerView {
                    id: panelPlayer
                    // The linter has no type for a 64-bit id (qint64).
                    model: gate.detailHost.openPlayer(gate.shellState.rightPanel.downloadId, detailView.visible, // qmllint disable type
                                                      gate.shellState.rightPanel.autoPlay, panelPlayer)
                    Binding {
                        target: panelPlayer.model
                        property: "panelVisible"
                        value: detailView.visible
                    }
                    Connections {
                        target: gate.shellState.rightPanel
                        function onStateChanged() {
                            if (gate.shellState.rightPanel.autoPlay && gate.shellState.rightPanel.autoplaySerial !== panelPlayer.serial)
                                panelPlayer.model.requestAutoPlay()
                            panelPlayer.serial = gate.shellState.rightPanel.autoplaySerial
                        }
                    }
                    // A new autoplay serial asks the shown download to play again.
                    property int serial: 0
                    Component.onCompleted: serial = gate.shellState.rightPanel.autoplaySerial
                }
            }
        }
    }
    Component {
        id: executionDetailView
        ExecutionDetailView {
            id: executionView
            model: gate.detailHost.openExecution(executionView)
            onCloseRequested: gate.shellState.rightPanel.showQuickStart()
        }
    }
    Component {
        id: messagesPanelView
        MessagesPanel {
            model: gate.messagesPanel
        }
    }
    // qmllint enable unqualified
}
