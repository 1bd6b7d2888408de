import QtQuick
import Korvel.Theme

// A circular progress indicator: spins while `value` is negative, else shows
// the fraction 0..1 as an arc. The spin runs only while shown; a delegate
// that its view pools or keeps out of sight clears `shown`, which the item
// cannot tell on its own.
Item {
    id: indicator
    property real value: -1
    property bool shown: true
    property real strokeWidth: 2.5
    property color color: Theme.roles.utilityAction
    readonly property bool indeterminate: value < 0

    implicitWidth: 24
    implicitHeight: 24
    Accessible.role: Accessible.ProgressBar

    Canvas {
        id: arc
        anchors.fill: parent
        property real sweep: indicator.indeterminate ? 0.75 : Math.max(0, Math.min(1, indicator.value))
        onSweepChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()
        // A canvas in a popup gets its window only when the popup opens.
        onAvailableChanged: if (available) requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const r = Math.min(width, height) / 2 - indicator.strokeWidth / 2;
            ctx.lineWidth = indicator.strokeWidth;
            ctx.lineCap = "round";
            if (!indicator.indeterminate) {
                ctx.strokeStyle = Qt.rgba(indicator.color.r, indicator.color.g, indicator.color.b, 0.15);
                ctx.beginPath();
                ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI);
                ctx.stroke();
            }
            ctx.strokeStyle = indicator.color;
            ctx.beginPath();
            ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * sweep);
            ctx.stroke();
        }
        RotationAnimation on rotation {
            running: indicator.indeterminate && indicator.shown && indicator.visible && indicator.opacity > 0
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }

    onColorChanged: arc.requestPaint()
    onStrokeWidthChanged: arc.requestPaint()

    Connections {
        target: Theme
        function onAppearanceChanged() { arc.requestPaint(); }
    }
}
