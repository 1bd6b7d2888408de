import QtQuick
import Korvel.L10n
import Korvel.Ui
import Korvel.Ui.Core

// Two dialogs, a menu and the mandatory update gate over a page that mirrors
// for right-to-left languages. The page is the view's root, so the popup
// overlay lies beside it, outside its mirrored tree, as any host's overlay may.
Item {
    id: host
    width: 1280
    height: 800
    LayoutMirroring.enabled: L10n.rightToLeft
    LayoutMirroring.childrenInherit: true

    property bool gateBlocking: false

    function openDialogs() {
        confirm.open();
        update.open();
    }
    function openGateAndMenu() {
        gateBlocking = true;
        menu.popup(host, 40, 40);
    }

    MandatoryUpdateGate {
        anchors.fill: parent
        blocking: host.gateBlocking
        offeredVersion: "2.0.0"
        model: UpdateDialogModel {
            currentVersion: "1.4.2"
            latestVersion: "2.0.0"
            downloadUrl: "https://example.org/korvel.deb"
            status: UpdateDialogModel.Downloading
            progress: 0.42
        }
    }

    AppMenu {
        id: menu
        objectName: "host-menu"
        AppMenuItem {
            objectName: "host-menu-item"
            text: "Open folder"
        }
    }

    AppConfirmDialog {
        id: confirm
        objectName: "host-confirm"
        y: 40
        title: "Delete 3 downloads?"
        message: "The files stay on disk; only the list entries go."
        confirmLabel: "Delete"
    }

    UpdateDialog {
        id: update
        objectName: "host-update"
        y: 300
        model: UpdateDialogModel {
            currentVersion: "1.4.2"
            latestVersion: "1.5.0"
            releaseNotes: "Faster playlist loading."
            downloadUrl: "https://example.org/korvel.deb"
            status: UpdateDialogModel.Downloading
            progress: 0.42
        }
    }
}
