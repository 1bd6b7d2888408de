import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui.Core

// Draws the one toast of AppSnackBar above every page and dialog: at the
// bottom-right corner, or at the bottom-start corner while a dialog is open
// so that the dialog's buttons stay clear. Pointer input reaches what lies
// beneath everywhere except over the card. Place one in the window's root;
// it mirrors with the window's LayoutMirroring, as every popup does.
T.Popup {
    id: host
    objectName: "toast-host"
    property string dismissLabel: L10n.tr.text("common.close")
    readonly property toastData toast: AppSnackBar.current
    readonly property bool dialogOpen: AppSnackBar.openDialogs > 0
    readonly property bool isProgress: toast.kind === AppSnackBar.Progress
    readonly property real available: parent ? parent.width - 32 : 420

    parent: T.Overlay.overlay
    z: 10000
    modal: false
    dim: false
    focus: false
    closePolicy: T.Popup.NoAutoClose
    padding: 0
    visible: AppSnackBar.showing
    width: Math.min(isProgress ? 460 : 420, available)
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    x: !parent ? 0 : !dialogOpen || isProgress ? parent.width - width - 16
                  : mirrored ? parent.width - width - 16 : 16
    y: parent ? parent.height - height - 16 : 0

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: Theme.duration } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: Theme.duration } }

    readonly property color accent: {
        switch (toast.kind) {
        case AppSnackBar.Success: return "#15803D";
        case AppSnackBar.Warning: return "#B45309";
        case AppSnackBar.Error: return "#DC2626";
        case AppSnackBar.Info: return "#3B82F6";
        case AppSnackBar.Progress:
            return !toast.done ? Theme.roles.utilityAction : toast.succeeded ? "#15803D" : "#B45309";
        default: return Theme.roles.utilityAction;
        }
    }
    readonly property bool knownAccent: toast.kind === AppSnackBar.Success || toast.kind === AppSnackBar.Warning
                                        || toast.kind === AppSnackBar.Error || toast.kind === AppSnackBar.Info
    readonly property color textColor: Theme.dark ? Theme.palette.darkLightText : Theme.palette.darkBase
    readonly property color metaColor: Theme.dark ? Theme.palette.darkMetaText : Theme.palette.lightMetaText
    readonly property color cardColor: {
        if (!knownAccent || isProgress)
            return Theme.dark ? Theme.palette.darkElevated : Theme.tone.surface3;
        const light = ["#F0FFF4", "#FFFBF0", "#FFF0F0", "#F0F4FF"], dark = ["#152017", "#201C15", "#201515", "#151920"];
        return (Theme.dark ? dark : light)[toast.kind];
    }
    readonly property color labelInk: {
        if (!knownAccent) {
            const brand = Theme.dark ? Theme.palette.brandLight : Theme.palette.brand;
            return Qt.colorEqual(accent, brand) ? textColor : accent;
        }
        const light = ["#166534", "#92400E", "#B91C1C", "#1D4ED8"], dark = ["#4ADE80", "#FCD34D", "#FCA5A5", "#93C5FD"];
        return (Theme.dark ? dark : light)[toast.kind];
    }
    readonly property string iconName: {
        switch (toast.kind) {
        case AppSnackBar.Success: return "check_circle";
        case AppSnackBar.Warning: return "warning";
        case AppSnackBar.Error: return "error";
        case AppSnackBar.Info: return "info";
        default: return "schedule";
        }
    }

    background: Rectangle {
        radius: Theme.radius.card
        color: host.cardColor
        border.width: 1
        border.color: Theme.highContrast ? Theme.roles.outline
                      : Theme.dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.08)
    }

    // Controls defer their delegates; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Item {
        objectName: "toast-card"
        implicitHeight: Math.max(host.isProgress ? 54 : 48, row.implicitHeight + 12 + bar.height)
        Accessible.role: Accessible.AlertMessage
        Accessible.name: host.toast.message
        clip: true

        Rectangle {
            // The accent stripe along the start edge.
            x: host.mirrored ? parent.width - width - 1 : 1
            y: 1
            width: 3
            height: parent.height - 2
            radius: 1
            color: host.accent
        }

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            anchors.topMargin: 6
            height: Math.max(implicitHeight, parent.height - 12 - bar.height)
            spacing: 10

            AppIcon {
                visible: !host.isProgress || host.toast.done
                name: host.isProgress ? "check_circle" : host.iconName
                size: 18
                color: host.accent
            }
            AppBusyIndicator {
                visible: host.isProgress && !host.toast.done
                implicitWidth: 18
                implicitHeight: 18
                strokeWidth: 2
                value: host.toast.progress
                color: host.accent
            }
            Text {
                objectName: "toast-message"
                Layout.fillWidth: true
                text: host.toast.message
                font: host.isProgress ? Theme.type.labelMedium.font : Theme.type.platformName.font
                lineHeight: 1.3
                color: host.textColor
                wrapMode: Text.Wrap
                maximumLineCount: host.toast.maxLines
                elide: Text.ElideRight
            }
            Rectangle {
                objectName: "toast-repeat-badge"
                visible: !host.isProgress && host.toast.repeatCount > 1
                implicitWidth: badgeText.implicitWidth + 10
                implicitHeight: badgeText.implicitHeight + 2
                radius: 3
                color: Theme.withAlpha(host.accent, 0.08)
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "\u00D7" + host.toast.repeatCount
                    font.family: Theme.type.statusBadge.font.family
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: host.labelInk
                }
            }
            Text {
                visible: host.isProgress
                text: Math.max(0, Math.min(100, Math.round(host.toast.progress * 100))) + "%"
                font.pixelSize: 14
                font.weight: Font.Bold
                font.family: Theme.fontFamily
                color: host.metaColor
            }
            AppButton {
                id: actionButton
                objectName: "toast-action"
                visible: host.toast.hasAction
                variant: "outlined"
                implicitHeight: 30
                text: host.toast.actionLabel
                background: Rectangle {
                    radius: 2
                    color: Theme.withAlpha(host.accent, actionButton.hovered || actionButton.visualFocus ? 0.12 : 0.08)
                    border.width: 1
                    border.color: Theme.withAlpha(host.accent, actionButton.hovered || actionButton.visualFocus ? 0.7 : 0.25)
                    FocusRingFrame {
                        shown: actionButton.visualFocus && FocusVisible.value
                        ringRadius: 2
                    }
                }
                contentItem: Text {
                    text: host.toast.actionLabel
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: host.labelInk
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: AppSnackBar.triggerAction()
            }
            AppIconButton {
                objectName: "toast-close"
                visible: !host.isProgress
                implicitWidth: 28
                implicitHeight: 28
                iconName: "close"
                iconSize: 14
                text: host.dismissLabel
                onClicked: AppSnackBar.dismiss()
            }
        }

        Item {
            id: bar
            anchors.bottom: parent.bottom
            width: parent.width
            height: host.isProgress || host.toast.durationMs < 60000 ? 2 : 0

            Rectangle {
                // The countdown of an ordinary toast.
                id: countdown
                visible: !host.isProgress
                height: 2
                color: Theme.withAlpha(host.accent, 0.6)
                x: host.mirrored ? parent.width - width : 0
                width: parent.width
                NumberAnimation on width {
                    id: shrink
                    running: false
                    from: bar.width
                    to: 0
                }
            }
            AppProgressBar {
                visible: host.isProgress
                anchors.fill: parent
                value: host.toast.progress
                barColor: host.accent
                trackColor: Theme.withAlpha(host.accent, 0.08)
                barRadius: 0
            }
        }
    }

    // Each new toast starts its countdown afresh.
    property int shownGeneration: 0
    onToastChanged: {
        if (toast.generation === shownGeneration || isProgress)
            return;
        shownGeneration = toast.generation;
        shrink.stop();
        shrink.duration = Math.max(1, toast.durationMs);
        shrink.from = width;
        shrink.start();
    }
}
