import QtQuick
import Korvel.Theme

// A shimmering box with the brand's card radius.
Shimmer {
    id: placeholder
    width: 120
    height: 80
    SkeletonBox {
        width: placeholder.width
        height: placeholder.height
        radius: Theme.radius.card
    }
}
