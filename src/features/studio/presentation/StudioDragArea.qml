import QtQuick

// Reports each step of a press and move as the pixels moved since the last,
// measured in `frame`.
MouseArea {
    id: area
    required property Item frame
    property point last
    signal stepped(real dx, real dy)
    preventStealing: true
    onPressed: (mouse) => last = mapToItem(frame, mouse.x, mouse.y)
    onPositionChanged: (mouse) => {
        const now = mapToItem(frame, mouse.x, mouse.y)
        area.stepped(now.x - last.x, now.y - last.y)
        last = now
    }
}
