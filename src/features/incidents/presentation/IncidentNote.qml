import QtQuick
import QtQuick.Layouts
import Korvel.Incidents
import Korvel.Theme
import Korvel.Ui

// What the maker says about the incident behind a failure. Once on screen,
// and again for each new revision, it records that the user saw it.
ColumnLayout {
    id: note
    objectName: "incident_note"
    required property IncidentNoteModel model
    readonly property string revision: model.revision
    spacing: 4

    function recordWhenShown() {
        if (note.visible)
            note.model.recordSeen()
    }
    // Runs once the frame that shows the note is done.
    Timer {
        id: afterFrame
        interval: 0
        onTriggered: note.recordWhenShown()
    }
    Component.onCompleted: afterFrame.restart()
    onRevisionChanged: afterFrame.restart()
    onVisibleChanged: afterFrame.restart()

    AppText {
        Layout.fillWidth: true
        text: note.model.label
        textStyle: Theme.type.labelMedium
        color: Theme.roles.textMuted
    }
    // qmllint disable unqualified
    Repeater {
        model: note.model.corrections
        delegate: AppText {
            required property string modelData
            Layout.fillWidth: true
            text: modelData
            weight: Font.DemiBold
        }
    }
    // qmllint enable unqualified
    AppText {
        Layout.fillWidth: true
        text: note.model.cause
    }
    AppText {
        Layout.fillWidth: true
        text: note.model.advice
    }
    AppText {
        Layout.fillWidth: true
        visible: text.length > 0
        text: note.model.signInUnlikely
        weight: Font.DemiBold
    }
    Ladder {
        Layout.topMargin: 4
        steps: note.model.ladder
    }
    AppText {
        Layout.fillWidth: true
        visible: text.length > 0
        text: note.model.band
        textStyle: Theme.type.bodySmall
        color: Theme.roles.textMuted
    }
    AppText {
        Layout.fillWidth: true
        text: note.model.update
        textStyle: Theme.type.bodySmall
        color: Theme.roles.textMuted
    }
}
