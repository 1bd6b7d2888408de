import QtQuick
import QtQuick.Layouts
import Korvel.Incidents
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// On the failure card when the advice shown did not help: the same error
// came back, with the offer of a person when there is one.
ColumnLayout {
    id: line
    objectName: "failure_same_error_line"
    required property FailureAdviceModel advice
    visible: advice.sameErrorLine
    spacing: 2

    RowLayout {
        spacing: 6
        AppIcon {
            name: "info"
            size: 16
        }
        AppText {
            Layout.fillWidth: true
            text: L10n.tr.text("signals.advice.sameError")
            textStyle: Theme.type.bodySmall
        }
    }
    LinkButton {
        objectName: "failure_same_error_talk_to_person"
        visible: line.advice.offersPerson
        iconName: "chat_bubble"
        text: L10n.tr.text("incidents.talkToPerson")
        onClicked: line.advice.talkToPerson()
    }
}
