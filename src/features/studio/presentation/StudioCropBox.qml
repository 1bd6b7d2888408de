pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Studio

// The box a tool edits over the video stage: its body moves it, its corners
// size it. It keeps no box of its own: each drag step goes out as pixels and
// the owner's box comes back in `box` (fractions of the stage).
Item {
    id: root
    objectName: "studio-crop-box"
    required property rect box
    property bool dim: true
    // A drag step of (dx, dy) pixels on "body", "topLeft", "topRight",
    // "bottomLeft" or "bottomRight".
    signal dragged(string handle, real dx, real dy)

    readonly property real boxX: box.x * width
    readonly property real boxY: box.y * height
    readonly property real boxW: box.width * width
    readonly property real boxH: box.height * height

    Repeater {
        model: root.dim ? [
            Qt.rect(0, 0, root.width, root.boxY),
            Qt.rect(0, root.boxY + root.boxH, root.width, root.height - root.boxY - root.boxH),
            Qt.rect(0, root.boxY, root.boxX, root.boxH),
            Qt.rect(root.boxX + root.boxW, root.boxY, root.width - root.boxX - root.boxW, root.boxH)
        ] : []
        delegate: Rectangle {
            required property rect modelData
            x: modelData.x
            y: modelData.y
            width: Math.max(0, modelData.width)
            height: Math.max(0, modelData.height)
            color: Qt.rgba(0, 0, 0, 0.5)
        }
    }
    Rectangle {
        id: frame
        objectName: "studio-crop-body"
        x: root.boxX
        y: root.boxY
        width: root.boxW
        height: root.boxH
        color: root.dim ? "transparent" : Theme.withAlpha(Theme.roles.accent, 0.15)
        border.width: 2
        border.color: Theme.roles.accent
        DragPoint {
            anchors.fill: parent
            handle: "body"
            cursor: Qt.SizeAllCursor
        }
    }
    Repeater {
        model: [{name: "topLeft", fx: 0, fy: 0, cursor: Qt.SizeFDiagCursor},
                {name: "topRight", fx: 1, fy: 0, cursor: Qt.SizeBDiagCursor},
                {name: "bottomLeft", fx: 0, fy: 1, cursor: Qt.SizeBDiagCursor},
                {name: "bottomRight", fx: 1, fy: 1, cursor: Qt.SizeFDiagCursor}]
        delegate: Rectangle {
            id: corner
            required property var modelData
            objectName: "studio-crop-" + modelData.name
            x: root.boxX + modelData.fx * root.boxW - 9
            y: root.boxY + modelData.fy * root.boxH - 9
            width: 18
            height: 18
            radius: 9
            color: Theme.roles.accent
            border.width: 2
            border.color: "white"
            DragPoint {
                anchors.fill: parent
                handle: corner.modelData.name
                cursor: corner.modelData.cursor
            }
        }
    }

    // Reports each step of a press and move as the pixels moved since the last.
    component DragPoint: MouseArea {
        id: area
        required property string handle
        property int cursor: Qt.ArrowCursor
        property point last
        cursorShape: area.cursor
        preventStealing: true
        onPressed: (mouse) => last = mapToItem(root, mouse.x, mouse.y)
        onPositionChanged: (mouse) => {
            const now = mapToItem(root, mouse.x, mouse.y)
            root.dragged(area.handle, now.x - last.x, now.y - last.y)
            last = now
        }
    }
}
