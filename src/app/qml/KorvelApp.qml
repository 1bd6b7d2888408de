import QtQuick
import QtQuick.Controls

// The root view: the main window and its entry gate.
ApplicationWindow {
    id: root
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    title: appName
    visible: !startHidden
    color: Theme.background

    onClosing: function (close) {
        if (entryGate.onWindowClose())
            close.accepted = false
    }

    AppEntryPoint {
        anchors.fill: parent
    }
}
