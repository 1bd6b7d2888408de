import QtQuick
import Korvel.Theme
import Korvel.Ui

// A job's status as a tinted square with its icon.
Rectangle {
    id: glyph
    required property string status
    property real iconSize: 18
    readonly property color tone: status === "completed" ? Theme.tone.success
                                : status === "failed" ? Theme.tone.dangerText
                                : status === "cancelled" ? Theme.roles.textMuted : Theme.roles.accent
    width: 34
    height: 34
    radius: 9
    color: Theme.withAlpha(tone, 0.12)
    AppIcon {
        anchors.centerIn: parent
        size: glyph.iconSize
        color: glyph.tone
        name: glyph.status === "completed" ? "check_circle" : glyph.status === "failed" ? "error"
            : glyph.status === "cancelled" ? "cancel" : glyph.status === "queued" ? "schedule" : "refresh"
    }
}
