import QtQuick
import Korvel.Player

// A trim time field: typed digits and colons, committed on Enter or when
// focus leaves; an entry the panel refuses snaps back.
QuickEditField {
    id: field
    required property TrimPanelState panel
    required property string shown
    // Offers the text to the panel.
    property var commit: text => false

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
        field.commit(text)
        text = shown
    }
}
