import QtQuick
import Korvel.Theme

// Pulses a highlight across the placeholder shapes inside it, left to right,
// once per `duration`. Only the shapes shimmer: each skeleton paints its
// share of one gradient that spans from this item's left edge to half its
// width beyond the right edge.
Item {
    id: shimmer
    objectName: "shimmer"
    default property alias content: holder.data
    property int duration: 1500
    // Cleared by a delegate that its view pools or keeps out of sight.
    property bool shown: true
    property real t
    readonly property color bone: Theme.shimmerBone
    readonly property color highlight: Theme.shimmerHighlight
    // The gradient's stops as fractions of its span.
    readonly property list<real> stops: [0, Math.max(0, t - 0.15), t, Math.min(1, t + 0.15), 1]

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    NumberAnimation on t {
        from: 0
        to: 1
        duration: shimmer.duration
        loops: Animation.Infinite
        running: shimmer.shown && shimmer.visible && shimmer.opacity > 0 && Theme.duration > 0
    }

    // The colour of the gradient at x in this item's coordinates.
    function colorAt(x) {
        const g = x / (1.5 * Math.max(1, width));
        const s = stops;
        if (g <= s[1] || g >= s[3])
            return bone;
        const rising = g <= s[2];
        const f = rising ? (g - s[1]) / Math.max(1e-6, s[2] - s[1]) : (g - s[2]) / Math.max(1e-6, s[3] - s[2]);
        const from = rising ? bone : highlight, to = rising ? highlight : bone;
        return Qt.rgba(from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f, from.b + (to.b - from.b) * f, 1);
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
