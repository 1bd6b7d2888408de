import QtQuick
import Korvel.App
import Korvel.Shell
import Korvel.ToolSetup

// The native engine that could not start, in the window's frame; read from
// its file only when it is shown.
WindowCaptionFrame {
    id: frame
    required property AppEntryGate entryGate
    required property AppUpdateOffer updateOffer
    NativeBridgeFailureScreen {
        anchors.fill: parent
        failureText: frame.entryGate.bridgeFailure
        appName: Brand.name
        logoSource: Brand.logoUrl
        updateAvailable: frame.updateOffer.available
        onReinstallRequested: frame.entryGate.openDownloadPage()
        onQuitRequested: frame.entryGate.quitFromBridgeFailure()
    }
}
