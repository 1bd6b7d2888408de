import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Studio

// Names the current options as a preset; Enter or Save keeps them.
AppDialog {
    id: dialog
    objectName: "studio-preset-dialog"
    required property StudioScreenController studio
    maximumWidth: 420
    title: L10n.tr.text("studio.preset.saveTitle")

    function ask() {
        name.text = ""
        open()
    }
    function keep() {
        dialog.studio.savePreset(name.text)
        close()
    }

    // Controls defer their contents; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: AppTextField {
        id: name
        objectName: "studio-preset-name"
        implicitWidth: 360
        label: L10n.tr.text("studio.preset.nameHint")
        onAccepted: dialog.keep()
    }
    footer: Row {
        layoutDirection: Qt.RightToLeft
        padding: 12
        spacing: 8
        AppButton {
            text: L10n.tr.text("common.save")
            onClicked: dialog.keep()
        }
        AppButton {
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
    }
    onOpened: name.forceActiveFocus()
    // qmllint enable deferred-property-id
}
