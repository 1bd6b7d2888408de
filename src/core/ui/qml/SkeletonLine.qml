import QtQuick

// A line placeholder: the given width, or the available width when it is
// left at -1, with fully rounded ends.
SkeletonBox {
    id: line
    property real lineWidth: -1
    width: lineWidth >= 0 ? lineWidth : (parent ? parent.width : 0)
    height: 12
    radius: height / 2
}
