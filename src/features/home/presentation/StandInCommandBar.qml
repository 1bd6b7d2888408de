import QtQuick
import QtQuick.Layouts
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// Stand-in for the header command bar: the URL field and its button.
RowLayout {
    id: bar
    objectName: "stand_in_command_bar"
    signal submitted(string text)
    spacing: 8

    AppTextField {
        id: urlField
        objectName: "home_url_field"
        Layout.fillWidth: true
        label: L10n.tr.text("home.urlHint")
        onAccepted: bar.submitted(text.trim())
    }
    AppButton {
        text: L10n.tr.text("home.download")
        enabled: urlField.text.trim().length > 0
        onClicked: bar.submitted(urlField.text.trim())
    }
}
