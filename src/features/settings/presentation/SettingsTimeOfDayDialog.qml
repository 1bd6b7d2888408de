import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// A time of day typed as hour and minute, with AM/PM where the system's
// clock has twelve hours; `chosen` gives the minute of the day.
AppDialog {
    id: dialog
    objectName: "time_of_day_dialog"
    required property SettingsNetworkPage page
    property int initialMinute: 0
    property bool pm: false
    property bool inError: false
    signal chosen(int minuteOfDay)

    onAboutToShow: {
        hour.text = page.hourField(initialMinute)
        minute.text = page.minuteField(initialMinute)
        pm = page.afternoon(initialMinute)
        inError = false
        hour.forceActiveFocus()
        hour.selectAll()
    }

    function save() {
        const chosenMinute = page.minuteFromFields(hour.text, minute.text, pm)
        if (chosenMinute < 0) {
            inError = true
            return
        }
        close()
        chosen(chosenMinute)
    }

    // Controls defer their contents; the ids inside are this file's own.
    // qmllint disable deferred-property-id
    contentItem: Column {
        spacing: 8
        Row {
            spacing: 8
            LayoutMirroring.enabled: false
            SettingsTextField {
                id: hour
                objectName: "time_of_day_hour"
                width: 96
                label: L10n.tr.text("settingsNetwork.timeHour")
                inputMethodHints: Qt.ImhDigitsOnly
                maximumLength: 2
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,2}/ }
                onTextEdited: dialog.inError = false
                onAccepted: dialog.save()
            }
            AppText {
                anchors.verticalCenter: hour.verticalCenter
                text: ":"
                textStyle: Theme.type.titleLarge
            }
            SettingsTextField {
                id: minute
                objectName: "time_of_day_minute"
                width: 96
                label: L10n.tr.text("settingsNetwork.timeMinute")
                inputMethodHints: Qt.ImhDigitsOnly
                maximumLength: 2
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,2}/ }
                onTextEdited: dialog.inError = false
                onAccepted: dialog.save()
            }
            SettingsButton {
                objectName: "time_of_day_half"
                anchors.verticalCenter: hour.verticalCenter
                visible: dialog.page.twelveHourClock
                variant: "outlined"
                text: dialog.pm ? Qt.locale().pmText : Qt.locale().amText
                onClicked: {
                    dialog.pm = !dialog.pm
                    dialog.inError = false
                }
            }
        }
        AppText {
            objectName: "time_of_day_error"
            visible: dialog.inError
            text: L10n.tr.text("settingsNetwork.timeInvalid")
            color: Theme.roles.danger
            textStyle: Theme.type.bodySmall
        }
    }
    footer: SettingsDialogFooter {
        SettingsButton {
            objectName: "time_of_day_save"
            text: L10n.tr.text("common.ok")
            onClicked: dialog.save()
        }
        SettingsButton {
            objectName: "time_of_day_cancel"
            variant: "text"
            text: L10n.tr.text("common.cancel")
            onClicked: dialog.close()
        }
    }
    // qmllint enable deferred-property-id
}
