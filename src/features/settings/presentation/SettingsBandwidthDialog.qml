import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The quiet-hours limit, typed in KB/s; `chosen` gives the accepted number.
AppDialog {
    id: dialog
    objectName: "quiet_hours_bandwidth_dialog"
    required property SettingsNetworkPage page
    property int initialLimit: 1024
    property bool inError: false
    signal chosen(int limit)

    title: L10n.tr.text("settingsNetwork.quietHoursBandwidth")
    onAboutToShow: {
        field.text = String(initialLimit)
        inError = false
        field.forceActiveFocus()
    }

    function save() {
        const limit = page.bandwidthFromField(field.text)
        if (limit < 0) {
            inError = true
            return
        }
        close()
        chosen(limit)
    }

    // Controls defer their contents; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Column {
        spacing: 6
        SettingsTextField {
            id: field
            objectName: "quiet_hours_bandwidth_field"
            width: 360
            label: L10n.tr.text("settingsNetwork.limitLabel")
            inputMethodHints: Qt.ImhDigitsOnly
            errorText: dialog.inError ? L10n.tr.text("settingsNetwork.limitHelper") : ""
            onTextEdited: dialog.inError = false
            onAccepted: dialog.save()
        }
        AppText {
            width: 360
            visible: !dialog.inError
            text: L10n.tr.text("settingsNetwork.limitHelper")
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            color: Theme.roles.textSecondary
            textStyle: Theme.type.bodySmall
        }
    }
    footer: SettingsDialogFooter {
        SettingsButton {
            objectName: "quiet_hours_bandwidth_save"
            text: L10n.tr.text("common.save")
            onClicked: dialog.save()
        }
        SettingsButton {
            objectName: "quiet_hours_bandwidth_cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
    }
    // qmllint enable deferred-property-id
}
