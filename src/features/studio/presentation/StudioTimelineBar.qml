pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Studio

// The whole length as a bar: the marked range, and over it each cut.
Rectangle {
    id: bar
    property real durationMs: 0
    property real startMs: 0
    property real endMs: 0
    property list<studioCutEntry> cuts
    function x_(ms) { return bar.durationMs > 0 ? ms / bar.durationMs * bar.width : 0 }
    height: 12
    radius: 4
    color: Theme.withAlpha(Theme.dark ? "white" : "black", 0.06)

    Rectangle {
        x: bar.x_(bar.startMs)
        width: Math.max(2, bar.x_(bar.endMs) - x)
        height: parent.height
        radius: 4
        color: Theme.withAlpha(Theme.roles.accent, 0.25)
    }
    Repeater {
        model: bar.cuts
        delegate: Rectangle {
            required property studioCutEntry modelData
            x: bar.x_(modelData.startMs)
            width: Math.max(2, bar.x_(modelData.endMs) - x)
            height: bar.height
            radius: 4
            color: Theme.withAlpha(Theme.roles.danger, 0.85)
        }
    }
}
