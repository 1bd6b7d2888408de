import QtQuick
import QtQuick.Window
import Korvel.Gate
import Korvel.Binaries

// Shows what the entry gate decided: bridge failure, splash, tool setup or the shell.
Item {
    id: gate

    readonly property int screen: entryGate.screen
    readonly property string productName: appName

    Loader {
        id: content
        anchors.fill: parent
        sourceComponent: {
            switch (gate.screen) {
            case AppEntryGate.BridgeFailure: return bridgeFailure
            case AppEntryGate.Shell: return shell
            case AppEntryGate.ToolSetup: return toolSetupScreen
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
            entryGate.reportFirstScreen()
        }
    }

    Component {
        id: splash
        AppStartupSplash {}
    }
    Component {
        id: bridgeFailure
        NativeBridgeFailureScreen {
            failureText: entryGate.bridgeFailure
            appName: gate.productName
            logoSource: logoUrl
            updateAvailable: appUpdateOffer.available
            onReinstallRequested: entryGate.openDownloadPage()
            onQuitRequested: entryGate.quitFromBridgeFailure()
        }
    }
    Component {
        id: toolSetupScreen
        BinarySetupScreen {
            setup: toolSetup
            illustrated: usesIllustratedBinarySetup
        }
    }
    Component {
        id: shell
        ShellHost {}
    }
}
