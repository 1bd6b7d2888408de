import QtQuick
import QtQuick.Controls
import Korvel.App

// The root view: the main window and its entry gate.
ApplicationWindow {
    id: root
    required property AppEntryGate entryGate
    required property AppUpdateOffer updateOffer
    required property bool startHidden

    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    title: Brand.name
    visible: !root.startHidden
    color: Theme.background

    onClosing: function (close) {
        if (root.entryGate.onWindowClose())
            close.accepted = false
    }

    AppEntryPoint {
        anchors.fill: parent
        entryGate: root.entryGate
        updateOffer: root.updateOffer
    }
}
