import QtQuick
import Korvel.CommandBar
import QtQuick.Templates as T
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The batch editor: a multi-line field with a line-number gutter that
// follows its scrolling, and a handle that resizes it from 176 to 360.
Item {
    id: root
    property string initialText
    property real editorHeight: 196
    readonly property alias field: area
    readonly property alias gutter: gutter
    signal edited(string text)
    // A drag step of the resize handle; the owner sets the new height.
    signal resizeRequested(real delta)

    objectName: "batch-url-editor"
    height: box.height + handle.height
    Behavior on editorHeight { NumberAnimation { duration: 80; easing.type: Easing.OutQuad } }

    Rectangle {
        id: box
        width: parent.width
        height: root.editorHeight
        radius: Theme.radius.input
        color: Theme.tone.surfaceLowest
        border.width: area.activeFocus ? 1.5 : 1
        border.color: area.activeFocus ? Theme.roles.focus : Theme.tone.border

        LineNumberGutter {
            id: gutter
            x: box.border.width
            y: box.border.width
            width: 42
            height: box.height - 2 * box.border.width
            clip: true
            document: area.textDocument
            contentY: flick.contentY
            textTop: area.topPadding
            color: Theme.roles.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: 11
            Accessible.ignored: true
        }

        Flickable {
            id: flick
            x: gutter.x + gutter.width
            y: box.border.width
            width: box.width - gutter.width - 2 * box.border.width
            height: box.height - 2 * box.border.width
            contentHeight: area.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: AppScrollBar {}

            TextEdit {
                id: area
                objectName: "batch-url-import-field"
                width: flick.width
                padding: 12
                text: root.initialText
                selectByMouse: true
                wrapMode: TextEdit.Wrap
                color: Theme.roles.text
                selectionColor: Theme.withAlpha(Theme.roles.accent, 0.35)
                font.family: Theme.fontFamily
                font.pixelSize: 14
                Accessible.name: L10n.tr.text("homeBatchDownload.title")
                Component.onCompleted: cursorPosition = length
                onTextChanged: root.edited(text)
                Text {
                    x: area.leftPadding
                    y: area.topPadding
                    visible: area.length === 0
                    text: L10n.tr.text("homeBatchDownload.emptyHint")
                    color: Theme.roles.textMuted
                    font: area.font
                }
                onCursorRectangleChanged: {
                    // Keeps the caret in view while typing.
                    const r = cursorRectangle;
                    if (r.y < flick.contentY)
                        flick.contentY = r.y;
                    else if (r.y + r.height > flick.contentY + flick.height)
                        flick.contentY = r.y + r.height - flick.height;
                }
            }
        }
    }

    Item {
        id: handle
        objectName: "batch-url-resize-handle"
        y: box.height
        width: parent.width
        height: 16
        CommandBarIcon {
            anchors.centerIn: parent
            name: "drag"
            size: 14
            color: Theme.roles.textMuted
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.SizeVerCursor
            property real lastY: 0
            onPressed: mouse => lastY = mouse.y
            onPositionChanged: mouse => root.resizeRequested(mouse.y - lastY)
        }
    }
}
