import QtQuick

SkeletonBox {
    property real size: 40
    width: size
    height: size
    radius: size / 2
}
