import QtQuick
import QtQuick.Controls

// One line with an ellipsis; the full text shows as a tooltip only when it does not fit.
Text {
    id: label
    elide: Text.ElideRight
    maximumLineCount: 1
    textFormat: Text.PlainText

    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered && label.truncated
    ToolTip.text: label.text
    ToolTip.delay: 500
}
