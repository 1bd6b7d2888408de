import QtQuick
import QtQuick.Layouts
import Korvel.Support
import Korvel.Theme
import Korvel.Ui

// A problem's download name over the site and what went wrong, each on one line.
ColumnLayout {
    id: title
    required property supportFailureCard failure
    spacing: 2
    AppText {
        Layout.fillWidth: true
        objectName: "support-failure-name"
        text: title.failure.name
        textFormat: Text.PlainText
        weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    AppText {
        Layout.fillWidth: true
        objectName: "support-failure-subline"
        text: title.failure.subline
        textFormat: Text.PlainText
        textStyle: Theme.type.bodySmall
        color: Theme.roles.textSecondary
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
