import QtQuick
import Korvel.Shell

// Caption buttons and a drag strip for screens that cover the window
// without the shell's top strip.
Item {
    id: frame
    default property alias content: holder.data
    property bool showControls: true
    property bool interactive: true
    property bool addDragStrip: true

    Item {
        id: holder
        anchors.fill: parent
    }
    WindowDragArea {
        visible: frame.showControls && frame.addDragStrip
        anchors.left: parent.left
        anchors.top: parent.top
        width: Math.max(0, parent.width - 138)
        height: 40
        LayoutMirroring.enabled: false
    }
    WindowCaptionControls {
        visible: frame.showControls
        enabled: frame.interactive
        anchors.top: parent.top
        anchors.right: parent.right
        LayoutMirroring.enabled: false
    }
}
