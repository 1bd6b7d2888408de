import QtQuick
import QtQuick.Controls

// One line with an ellipsis; the full text shows as a tooltip only when it does not fit.
Text {
    id: label
    elide: Text.ElideRight
    maximumLineCount: 1
    // Start-aligned whatever the text's own direction: an Arabic title in a
    // left-to-right window sits at the left, any title in a mirrored one at the right.
    horizontalAlignment: Text.AlignLeft
    textFormat: Text.PlainText

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && label.truncated
    ToolTip.text: label.text
    ToolTip.delay: 500
}
