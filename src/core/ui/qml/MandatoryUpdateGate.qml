import QtQuick
import QtQuick.Templates as T
import Korvel.Theme
import Korvel.Ui.Core

// Wraps the window's content. While `blocking`, the content (its open
// dialogs included) takes neither pointer input nor keyboard focus, a dark
// barrier covers it, and the required update dialog shows above it; the gate
// opens by itself when the offer stops being mandatory. `gateShown` fires
// once per offered version while it blocks.
Item {
    id: gate
    default property alias content: holder.data
    property bool blocking: false
    property string offeredVersion
    property UpdateDialogModel model: UpdateDialogModel {}
    property alias translator: requiredBody.translator
    property alias fixBlock: requiredBody.fixBlock
    property string reportedVersion
    signal gateShown(string version)

    function report() {
        if (!blocking) {
            reportedVersion = "";
            return;
        }
        if (offeredVersion === reportedVersion)
            return;
        reportedVersion = offeredVersion;
        gate.gateShown(offeredVersion);
    }
    onBlockingChanged: report()
    onOfferedVersionChanged: report()
    Component.onCompleted: report()

    Item {
        id: holder
        anchors.fill: parent
        enabled: !gate.blocking
    }

    T.Popup {
        id: layer
        objectName: "mandatory-update-gate"
        parent: T.Overlay.overlay
        z: 5000
        x: 0
        y: 0
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        modal: true
        dim: false
        focus: true
        padding: 0
        closePolicy: T.Popup.NoAutoClose
        visible: gate.blocking
        onOpened: gate.model.startAutomatically()

        PopupMirroring {
            popup: layer
        }

        background: Rectangle {
            color: Qt.rgba(0, 0, 0, 0.64)
        }

        // Controls defer their delegates; the ids inside are this file's own.
        // qmllint disable deferred-property-id
        contentItem: FocusScope {
            focus: true
            Rectangle {
                anchors.centerIn: parent
                width: Math.max(360, Math.min(540, parent.width - 80))
                height: Math.min(parent.height - 48, requiredBody.implicitHeight + 48)
                radius: Theme.radius.dialog
                color: Theme.roles.surface1
                border.width: Theme.highContrast ? 1 : 0
                border.color: Theme.roles.outline

                Flickable {
                    anchors.fill: parent
                    anchors.margins: 24
                    contentHeight: requiredBody.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    UpdateDialogContent {
                        id: requiredBody
                        width: parent.width
                        model: gate.model
                        focus: true
                    }
                }
            }
        }
    }
}
