import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// Sets, changes or clears the application proxy. The field opens with the
// stored proxy masked; saving it unchanged keeps the stored password.
AppDialog {
    id: dialog
    objectName: "single_proxy_dialog"
    required property SettingsNetworkPage page
    property bool hadProxy: false
    property bool inError: false

    title: L10n.tr.text("settingsNetworkAdvanced.proxyConfiguration")
    maximumWidth: 520 + 48
    onAboutToShow: {
        hadProxy = page.hasProxy()
        field.text = page.proxyPrefill()
        inError = false
        field.forceActiveFocus()
    }

    function save() {
        if (!page.saveProxy(field.text)) {
            inError = true
            return
        }
        close()
    }

    // Controls defer their contents; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Column {
        spacing: 6
        SettingsTextField {
            id: field
            objectName: "single_proxy_url_field"
            width: Math.min(520, dialog.availableWidth)
            label: L10n.tr.text("settingsNetwork.proxyUrl")
            placeholderText: activeFocus && text.length === 0 ? L10n.tr.text("settingsNetworkAdvanced.proxyPlaceholder") : ""
            errorText: dialog.inError ? L10n.tr.text("home.urlInvalid") : ""
            onTextEdited: dialog.inError = false
            onAccepted: dialog.save()
        }
        AppText {
            visible: !dialog.inError
            width: field.width
            text: L10n.tr.text("settingsNetworkAdvanced.proxyHelper")
            wrapMode: Text.Wrap
            color: Theme.roles.textSecondary
            textStyle: Theme.type.bodySmall
        }
        Item { width: 1; height: 10 }
        AppText {
            width: field.width
            text: L10n.tr.text("settingsNetworkAdvanced.proxyFormats")
            wrapMode: Text.Wrap
            color: Theme.roles.textMuted
            textStyle: Theme.type.bodySmall
        }
    }
    footer: SettingsDialogFooter {
        SettingsButton {
            objectName: "single_proxy_save"
            text: L10n.tr.text("settingsNetworkAdvanced.save")
            onClicked: dialog.save()
        }
        SettingsButton {
            objectName: "single_proxy_clear"
            visible: dialog.hadProxy
            variant: "text"
            text: L10n.tr.text("settingsNetworkAdvanced.clear")
            onClicked: {
                dialog.page.clearProxy()
                dialog.close()
            }
        }
        SettingsButton {
            objectName: "single_proxy_cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
    }
    // qmllint enable deferred-property-id
}
