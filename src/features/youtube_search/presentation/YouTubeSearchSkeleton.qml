import QtQuick
import Korvel.Ui

// Placeholder rows shaped like video results while a search loads, under
// one shimmer. Inline, the rows stack in a column as tall as they are, for a
// place inside another list; otherwise they fill a list of their own that
// never scrolls.
Shimmer {
    id: skeleton
    property int itemCount: 8
    property bool inline: false

    duration: 1500
    implicitHeight: inline ? rows.implicitHeight : 0

    component ResultItemSkeleton: Item {
        width: parent ? parent.width : 0
        height: 110

        SkeletonBox {
            id: thumbnail
            // Anchored, not placed, so a right-to-left language mirrors the row.
            anchors.left: parent.left
            anchors.leftMargin: 16
            y: 10
            width: 160
            height: 90
            radius: 8
        }
        Column {
            anchors.left: thumbnail.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            y: 10
            SkeletonLine { height: 14 }
            Item { width: 1; height: 6 }
            SkeletonLine { anchors.left: parent.left; lineWidth: 200; height: 14 }
            Item { width: 1; height: 10 }
            SkeletonLine { anchors.left: parent.left; lineWidth: 130; height: 11 }
            Item { width: 1; height: 6 }
            SkeletonLine { anchors.left: parent.left; lineWidth: 170; height: 11 }
        }
    }

    Column {
        id: rows
        objectName: "skeletonColumn"
        visible: skeleton.inline
        width: skeleton.width
        Repeater {
            model: skeleton.inline ? skeleton.itemCount : 0
            delegate: ResultItemSkeleton {}
        }
    }

    ListView {
        objectName: "skeletonList"
        visible: !skeleton.inline
        width: skeleton.width
        height: skeleton.inline ? 0 : skeleton.height
        interactive: false
        clip: true
        model: skeleton.inline ? 0 : skeleton.itemCount
        delegate: ResultItemSkeleton {}
    }
}
