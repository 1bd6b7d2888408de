pragma ComponentBehavior: Bound
import QtQuick
import Korvel.Theme
import Korvel.Studio

// What stays in the accent colour, each silence over it in the outline colour.
Rectangle {
    id: bar
    property real durationMs: 0
    property list<studioCutEntry> silences
    readonly property real span: durationMs < 1 ? 1 : durationMs
    height: 20
    radius: 5
    color: Theme.withAlpha(Theme.roles.accent, 0.85)
    clip: true
    Repeater {
        model: bar.silences
        delegate: Rectangle {
            required property studioCutEntry modelData
            x: modelData.startMs / bar.span * bar.width
            width: Math.max(1, Math.min(bar.width, (modelData.endMs - modelData.startMs) / bar.span * bar.width))
            height: bar.height
            color: Theme.withAlpha(Theme.roles.outline, 0.55)
        }
    }
}
