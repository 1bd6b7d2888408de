import QtQuick
import QtQuick.Controls

// The style's busy indicator, spinning only while `busy` and shown. The
// style animates it on the render thread, which asks for the next frame as
// long as `running` holds, even when nothing of it is on screen: hidden, at
// opacity 0, or in a delegate that its view keeps out of sight. The view's
// pool and cache are not visible to QML, so a delegate says so with `shown`.
BusyIndicator {
    property bool busy: true
    property bool shown: true
    running: busy && shown && visible && opacity > 0
}
