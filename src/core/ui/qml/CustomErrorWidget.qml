import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui.Core

// Shown in place of a part of a screen that failed to build. The copy
// button hands the full details to `copyRequested` (the clipboard service),
// then shows an information toast.
Rectangle {
    id: widget
    property string errorText
    property string stackTrace
    property string titleText: L10n.tr.text("errors.widgetTitle")
    property string subtitleText: L10n.tr.text("errors.widgetSubtitle")
    property string copyLabel: L10n.tr.text("errors.copyDetails")
    property string copiedText: L10n.tr.text("errors.detailsCopied")
    readonly property string details: errorText + "\n" + (stackTrace.length > 0 ? stackTrace : "null")
    signal copyRequested(string details)

    color: Theme.scheme.surface
    implicitWidth: 420
    implicitHeight: column.implicitHeight + 64

    Component.onCompleted: {
        console.debug("[ErrorWidget] " + errorText);
        console.debug("[ErrorWidget] " + (stackTrace.length > 0 ? stackTrace : "null"));
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(parent.width - 64, 480)
        spacing: 0
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 64
            color: Theme.scheme.error
        }
        AppText {
            Layout.fillWidth: true
            Layout.topMargin: 16
            text: widget.titleText
            textStyle: Theme.type.headlineSmall
            horizontalAlignment: Text.AlignHCenter
        }
        AppText {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: widget.subtitleText
            color: Theme.roles.textSecondary
            horizontalAlignment: Text.AlignHCenter
        }
        AppButton {
            objectName: "error-widget-copy"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            variant: "outlined"
            iconName: "copy"
            text: widget.copyLabel
            onClicked: {
                widget.copyRequested(widget.details);
                AppSnackBar.info(widget.copiedText);
            }
        }
    }
}
