import QtQuick

// `count` placeholder rows built by `delegate` under one shimmer; the list
// does not scroll.
Shimmer {
    id: list
    property int count: 6
    property Component delegate
    property real padding: 0

    Column {
        x: list.padding
        y: list.padding
        width: list.width - 2 * list.padding
        Repeater {
            model: list.count
            delegate: list.delegate
        }
    }
}
