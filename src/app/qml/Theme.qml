pragma Singleton
import QtQuick

// Colours of the root view until the themes arrive.
QtObject {
    readonly property color background: "#0f1115"
    readonly property color text: "#e8ebf0"
    readonly property color mutedText: "#9aa3b2"
    readonly property color accent: "#3d8bfd"
}
