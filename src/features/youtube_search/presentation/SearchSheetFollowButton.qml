import QtQuick
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The follow button of a result row in channel discovery, one size in every
// state: "Follow", its progress while the follow runs, or a disabled label
// (already followed, or a private account).
Item {
    id: control
    // The model's followButton(): key, followed, running and label.
    required property var facts
    signal follow()

    readonly property bool offered: facts.label === undefined || facts.label.length === 0
    implicitWidth: 132
    implicitHeight: 36

    AppButton {
        objectName: control.facts.key !== undefined ? control.facts.key : ""
        anchors.fill: parent
        // A click leaves the focus where it was: the button turns disabled
        // while its follow runs and would otherwise take the focus, and
        // Escape, out of the sheet.
        focusPolicy: Qt.TabFocus
        variant: control.offered ? "filled" : "outlined"
        enabled: control.offered && !control.facts.running
        text: control.offered ? (control.facts.running ? "" : L10n.tr.text("youtubeSearch.follow"))
                              : L10n.tr.text(control.facts.label)
        onClicked: control.follow()
    }
    AppBusyIndicator {
        visible: control.offered && control.facts.running === true
        anchors.centerIn: parent
        width: 18
        height: 18
    }
}
