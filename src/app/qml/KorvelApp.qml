import QtQuick
import QtQuick.Controls
import Korvel.App
import Korvel.L10n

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

    // Arabic lays the whole interface out from right to left.
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: L10n.rightToLeft
        LayoutMirroring.childrenInherit: true

        // A translation file that cannot be read replaces the whole application.
        Loader {
            anchors.fill: parent
            sourceComponent: L10n.loadError.length > 0 ? localizationError : entryPoint
        }
    }

    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    Component {
        id: entryPoint
        AppEntryPoint {
            entryGate: root.entryGate
            updateOffer: root.updateOffer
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
