import QtQuick
import QtQuick.Window
import Korvel.ToolSetup
import Korvel.App

// Shows what the entry gate decided: bridge failure, splash, tool setup or the shell.
Item {
    id: gate
    required property AppEntryGate entryGate
    required property AppUpdateOffer updateOffer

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
        id: bridgeFailure
        NativeBridgeFailureScreen {
            failureText: gate.entryGate.bridgeFailure
            appName: Brand.name
            logoSource: Brand.logoUrl
            updateAvailable: gate.updateOffer.available
            onReinstallRequested: gate.entryGate.openDownloadPage()
            onQuitRequested: gate.entryGate.quitFromBridgeFailure()
        }
    }
    Component {
        id: toolSetupScreen
        BinarySetupScreen {
            setup: gate.entryGate.toolSetup
            appName: Brand.name
            illustrated: Brand.illustratedSetup
        }
    }
    Component {
        id: shell
        ShellHost {}
    }
    // qmllint enable unqualified
}
