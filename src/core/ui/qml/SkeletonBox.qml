import QtQuick
import Korvel.Theme

// A placeholder box in the bone colour; inside a Shimmer it carries its part
// of the shimmer's gradient.
Rectangle {
    id: box
    readonly property Shimmer shimmer: findShimmer()
    // This box's left edge and width in the shimmer's coordinates; read on
    // every shimmer step, so layout changes are picked up as it runs.
    readonly property real startX: shimmer && shimmer.t >= 0 ? mapToItem(shimmer, 0, 0).x : 0
    readonly property real span: 1.5 * (shimmer ? shimmer.width : 1)

    function findShimmer() {
        for (let p = parent; p; p = p.parent) {
            if (p.objectName === "shimmer")
                return p as Shimmer;
        }
        return null;
    }
    function stopAt(i) {
        return Math.max(0, Math.min(1, (shimmer.stops[i] * span - startX) / Math.max(1, width)));
    }
    function colorAtStop(i) {
        return shimmer.colorAt(startX + stopAt(i) * width);
    }

    color: Theme.shimmerBone
    gradient: shimmer ? sweep : undefined

    Gradient {
        id: sweep
        orientation: Gradient.Horizontal
        GradientStop { position: box.shimmer ? box.stopAt(0) : 0; color: box.shimmer ? box.colorAtStop(0) : box.color }
        GradientStop { position: box.shimmer ? box.stopAt(1) : 0; color: box.shimmer ? box.colorAtStop(1) : box.color }
        GradientStop { position: box.shimmer ? box.stopAt(2) : 0; color: box.shimmer ? box.colorAtStop(2) : box.color }
        GradientStop { position: box.shimmer ? box.stopAt(3) : 1; color: box.shimmer ? box.colorAtStop(3) : box.color }
        GradientStop { position: box.shimmer ? box.stopAt(4) : 1; color: box.shimmer ? box.colorAtStop(4) : box.color }
    }
}
