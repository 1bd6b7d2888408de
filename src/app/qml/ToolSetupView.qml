import QtQuick
import Korvel.App
import Korvel.Shell
import Korvel.ToolSetup

// The tools' setup run in the window's frame, read from its file the first
// time the gate turns to it.
WindowCaptionFrame {
    id: frame
    required property AppEntryGate entryGate
    BinarySetupScreen {
        anchors.fill: parent
        setup: frame.entryGate.toolSetup
        appName: Brand.name
        illustrated: Brand.illustratedSetup
    }
}
