import QtQuick
import Korvel.Player

// A trim time field: typed digits and colons, committed on Enter or when
// focus leaves; an entry the panel refuses snaps back.
QuickEditField {
    id: field
    required property TrimPanelState panel
    required property string shown
    // The start field or the end field.
    required property bool start

    text: shown
    inputMethodHints: Qt.ImhPreferNumbers
    onShownChanged: if (!activeFocus) text = shown
    onTextEdited: {
        const kept = panel.keepTyped(text)
        if (kept !== text)
            text = kept
    }
    onActiveFocusChanged: {
        if (activeFocus)
            selectAll()
        else
            finish()
    }
    onAccepted: finish()
    function finish() {
        if (field.panel) {
            if (field.start)
                field.panel.commitStart(text)
            else
                field.panel.commitEnd(text)
        }
        text = shown
    }
}
