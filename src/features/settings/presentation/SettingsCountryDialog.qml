import QtQuick
import QtQuick.Controls
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The country the geo bypass asks for: automatic or one of ten. A choice
// is written at once and closes the dialog.
AppDialog {
    id: dialog
    objectName: "geo_bypass_country_dialog"
    required property SettingsNetworkPage page
    // The stored code; empty for automatic.
    property string current

    title: L10n.tr.text("settingsNetworkAdvanced.geoBypassCountry")
    function choose(code: string) {
        page.chooseCountry(code)
        close()
    }

    // Controls defer their contents; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    // The delegates reach the dialog by id, which the linter of Qt 6.4 cannot follow.
    // qmllint disable unqualified
    contentItem: Flickable {
        implicitWidth: 420
        implicitHeight: Math.min(choices.implicitHeight, 460)
        contentHeight: choices.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: AppScrollBar {}
        Column {
            id: choices
            width: parent.width
            SettingsRadioButton {
                objectName: "geo_country_auto"
                width: parent.width
                checked: dialog.current.length === 0
                text: L10n.tr.text("settingsNetworkAdvanced.autoDetect")
                onClicked: dialog.choose("")
            }
            AppText {
                leftPadding: 32
                width: parent.width
                wrapMode: Text.Wrap
                text: L10n.tr.text("settingsNetworkAdvanced.autoDetectDesc")
                color: Theme.roles.textSecondary
                textStyle: Theme.type.bodySmall
            }
            Repeater {
                model: dialog.page.countries()
                SettingsRadioButton {
                    required property settingsCountryChoice modelData
                    objectName: "geo_country_" + modelData.code
                    width: choices.width
                    checked: dialog.current === modelData.code
                    text: modelData.title
                    onClicked: dialog.choose(modelData.code)
                }
            }
        }
    }
    footer: SettingsDialogFooter {
        SettingsButton {
            objectName: "geo_country_cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
    }
    // qmllint enable unqualified
    // qmllint enable deferred-property-id
}
