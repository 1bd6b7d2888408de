import QtQuick
import QtQuick.Layouts
import Korvel.Incidents
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The block under a failed download: the incident note when an incident
// explains the failure, a short device card, the tell-me-when-fixed control
// and the way to a person. Empty while the messages feature is off, but its
// first frame still brings the incident feed up to date.
ColumnLayout {
    id: section
    objectName: "support_failure_section"
    required property SupportFailureSectionModel model
    readonly property bool shown: model.shown
    spacing: 4

    // Runs once the first frame of the section is done.
    Timer {
        id: afterFrame
        interval: 0
        onTriggered: section.model.firstShown()
    }
    Component.onCompleted: afterFrame.restart()

    IncidentNote {
        Layout.fillWidth: true
        Layout.bottomMargin: 12
        visible: section.shown && section.model.hasIncident
        model: section.model.note
    }
    AppText {
        Layout.fillWidth: true
        visible: section.shown
        text: section.model.cardTitle
        weight: Font.DemiBold
    }
    // qmllint disable unqualified
    Repeater {
        model: section.shown ? section.model.cardLines : []
        delegate: CardLineView {
            required property supportCardLine modelData
            Layout.fillWidth: true
            text: modelData.text
            icon: modelData.icon
        }
    }
    // qmllint enable unqualified
    LinkButton {
        objectName: "support_failure_tell_me"
        readonly property bool tellMe: section.model.tellMe === SupportFailureSectionModel.Ask
        readonly property bool tryAgain: section.model.tellMe === SupportFailureSectionModel.TryAgain
        visible: section.shown && (tellMe || tryAgain)
        iconName: tellMe ? "notifications" : "refresh"
        text: section.model.tellMeText
        onClicked: tellMe ? section.model.askToBeTold() : section.model.tryAgain()
    }
    AppText {
        objectName: "support_failure_tell_me_state"
        Layout.fillWidth: true
        visible: section.shown && section.model.tellMe !== SupportFailureSectionModel.Ask
                 && section.model.tellMe !== SupportFailureSectionModel.TryAgain
        text: section.model.tellMeText
        textStyle: Theme.type.bodySmall
        color: Theme.roles.textMuted
    }
    LinkButton {
        objectName: "support_failure_talk_to_person"
        visible: section.shown
        iconName: "chat_bubble"
        text: L10n.tr.text("incidents.talkToPerson")
        onClicked: section.model.talkToPerson()
    }
}
