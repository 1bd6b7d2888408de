import QtQuick
import QtQuick.Window
import Korvel.App
import Korvel.Assistant
import Korvel.DownloadDetail
import Korvel.Home
import Korvel.Library
import Korvel.L10n
import Korvel.Player
import Korvel.Shell
import Korvel.Ui
import Korvel.Support
import Korvel.Studio

// Shows what the entry gate decided: bridge failure, splash, tool setup or the shell.
Item {
    id: gate
    required property AppEntryGate entryGate
    required property AppUpdateOffer updateOffer
    required property AppScaffoldState shellState
    required property HomeScreenState homeState
    // The browser screen's state; its types load with its view.
    required property QtObject browserState
    // The companion browser's launcher; none under the in-app browser.
    property QtObject browserLauncher: null
    property MessagesPanelModel messagesPanel: null
    property DownloadDetailHost detailHost: null
    property DatabaseRecoveryPrompt databaseRecovery: null
    // The Following destination's host; its types load with its view.
    property QtObject following: null
    // The Explore and Following destinations' host in a brand with either.
    property QtObject explore: null
    required property FloatingVideoHost playback
    property StudioScreenController studio: null
    property SupportScreenHost support: null
    property AssistantScreenModel assistant: null
    // The library explorer's host in a brand with library destinations.
    property LibraryScreenHost library: null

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
        FirstUseLoader {
            view: Qt.resolvedUrl("BridgeFailureView.qml")
            initial: ({entryGate: gate.entryGate, updateOffer: gate.updateOffer})
        }
    }
    Component {
        id: toolSetupScreen
        FirstUseLoader {
            view: Qt.resolvedUrl("ToolSetupView.qml")
            initial: ({entryGate: gate.entryGate})
        }
    }
    // What the shell shows only at a person's asking (the players, the
    // drawer, the messages, the detail panel, the other destinations) is
    // read from its files the first time it shows.
    Component {
        id: shell
        AppScaffold {
            shell: gate.shellState
            logoMarkSource: Brand.logoMarkUrl
            stripAction: gate.messagesPanel ? messagesButton : null
            sidePanel: gate.messagesPanel ? messagesPanelView : null
            downloadDetail: gate.detailHost ? downloadDetailView : null
            executionDetail: gate.detailHost ? executionDetailView : null
            studioComponent: gate.studio ? studioView : null
            supportComponent: gate.support ? supportView : null
            assistantComponent: gate.assistant ? assistantView : null
            playbackOverlays: Component {
                FirstUseLoader {
                    view: "qrc:/qt/qml/Korvel/Player/PlaybackOverlays.qml"
                    initial: ({host: gate.playback})
                    wanted: gate.playback.shown || gate.playback.audioShown || gate.playback.audioScreen !== null
                            || gate.playback.videoScreen !== null || gate.playback.imageViewer !== null
                }
            }
            historyDrawerContent: Component {
                FirstUseLoader {
                    focus: true
                    view: "qrc:/qt/qml/Korvel/OptionSheets/ExtractionHistoryDrawer.qml"
                    initial: ({model: gate.homeState.historyDrawer})
                    wanted: gate.shellState.historyDrawerOpen
                }
            }
            Connections {
                target: gate.homeState
                function onCloseHistoryDrawerRequested() { gate.shellState.closeHistoryDrawer() }
            }
            browserComponent: gate.browserLauncher ? companionBrowserView : inAppBrowserView
            homeComponent: Component {
                HomeScreen {
                    state: gate.homeState
                    manager: gate.homeState.manager
                    brandLogoSource: Brand.logoUrl
                    onToggleHistoryDrawer: gate.shellState.toggleHistoryDrawer()
                }
            }
            sortingRulesComponent: Component {
                FirstUseLoader {
                    view: "qrc:/qt/qml/Korvel/OptionSheets/SortingRulesScreen.qml"
                    initial: ({model: gate.homeState.sortingRules})
                }
            }
            historyComponent: Component {
                FirstUseLoader {
                    view: Qt.resolvedUrl("ShellDownloadsHistory.qml")
                    initial: ({homeState: gate.homeState})
                }
            }
            exploreComponent: gate.explore ? exploreView : null
            libraryComponent: gate.library ? libraryView : null
        }
    }
    Component {
        id: exploreView
        FirstUseLoader {
            view: "qrc:/qt/qml/Korvel/YouTubeSearch/YouTubeExploreScreen.qml"
            // Made anew for each destination: 1 opens Discover, 2 Following.
            initial: ({destination: gate.explore, section: gate.shellState.destination === 2 ? 1 : 0})
        }
    }
    Component {
        id: libraryView
        FirstUseLoader {
            view: "qrc:/qt/qml/Korvel/Library/LibraryDestination.qml"
            // Made anew for each destination: 1017 opens Folders, 1018 Playlist.
            initial: ({host: gate.library, playlists: gate.shellState.destination === 1018})
        }
    }
    Component {
        id: inAppBrowserView
        FirstUseLoader {
            id: browserView
            view: "qrc:/qt/qml/Korvel/Browser/BrowserDestination.qml"
            initial: ({browser: gate.browserState, shortcuts: gate.shellState.browserShortcuts,
                       active: gate.shellState.destination === 3000})
            Binding {
                target: browserView.item
                property: "active"
                value: gate.shellState.destination === 3000
                when: browserView.item !== null
            }
        }
    }
    // Under the companion browser experience the Browser destination shows
    // that browser's launcher instead.
    Component {
        id: companionBrowserView
        DestinationPage {
            title: Brand.name + " " + L10n.tr.text("navigation.browser")
            maxWidth: 760
            FirstUseLoader {
                id: launcherView
                anchors.fill: parent
                view: "qrc:/qt/qml/Korvel/BrowserLauncher/KorvelBrowserLauncherScreen.qml"
                initial: ({launcher: gate.browserLauncher, active: gate.shellState.destination === 3000})
                Binding {
                    target: launcherView.item
                    property: "active"
                    value: gate.shellState.destination === 3000
                    when: launcherView.item !== null
                }
            }
        }
    }
    Component {
        id: supportView
        DestinationPage {
            title: L10n.tr.text("navigation.support")
            FirstUseLoader {
                anchors.fill: parent
                view: "qrc:/qt/qml/Korvel/Support/SupportScreen.qml"
                initial: ({host: gate.support})
            }
        }
    }
    Component {
        id: assistantView
        FirstUseLoader {
            view: "qrc:/qt/qml/Korvel/Assistant/AssistantScreen.qml"
            initial: ({model: gate.assistant})
        }
    }
    Component {
        id: studioView
        FirstUseLoader {
            view: "qrc:/qt/qml/Korvel/Studio/StudioScreen.qml"
            initial: ({studio: gate.studio})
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
        FirstUseLoader {
            view: Qt.resolvedUrl("ShellDownloadDetail.qml")
            initial: ({detailHost: gate.detailHost, shellState: gate.shellState})
        }
    }
    Component {
        id: executionDetailView
        FirstUseLoader {
            view: Qt.resolvedUrl("ShellExecutionDetail.qml")
            initial: ({detailHost: gate.detailHost, shellState: gate.shellState})
        }
    }
    Component {
        id: messagesPanelView
        FirstUseLoader {
            view: "qrc:/qt/qml/Korvel/Support/MessagesPanel.qml"
            initial: ({model: gate.messagesPanel})
            wanted: gate.messagesPanel.open
        }
    }
    // qmllint enable unqualified
}
