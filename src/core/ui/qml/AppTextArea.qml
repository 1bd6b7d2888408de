import QtQuick
import QtQuick.Controls
import Korvel.Ui.Core

// A field of plain text that wraps between words, and anywhere for a text
// with a run no break ends: laying such a run out between words would hold
// the window. The field lays out new text as it goes in, so a paste and a
// text put in by `restore` say how it wraps first.
TextArea {
    id: area
    property bool incomingWrapsAnywhere: false
    wrapMode: incomingWrapsAnywhere || TextWrap.wrapsAnywhere(text) ? TextEdit.WrapAnywhere : TextEdit.Wrap
    textFormat: TextEdit.PlainText

    // Puts a text in the field, wrapped as it needs from its first layout.
    function restore(value: string) {
        if (value === text)
            return
        incomingWrapsAnywhere = TextWrap.wrapsAnywhere(value)
        text = value
        incomingWrapsAnywhere = false
    }

    Keys.onPressed: event => {
        if (!event.matches(StandardKey.Paste))
            return
        event.accepted = true
        area.incomingWrapsAnywhere = TextWrap.pasteWrapsAnywhere()
        area.paste()
        area.incomingWrapsAnywhere = false
    }
}
