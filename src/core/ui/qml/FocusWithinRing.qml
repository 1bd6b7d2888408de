import QtQuick
import Korvel.Theme

// Draws a 2-px ring around whichever descendant holds the keyboard focus,
// fitted to that descendant; a corner is rounded only where both of its edges
// lie flush with this wrapper's edges (segmented buttons, grouped controls).
Item {
    id: wrapper
    default property alias content: holder.data
    property real borderRadius: 0
    property real outset: 0
    property color color: Theme.roles.focus
    readonly property Item focused: Window.activeFocusItem
    readonly property bool ringShown: FocusVisible.value && focused !== null && contains(focused)

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    function contains(item) {
        for (let p = item.parent; p; p = p.parent) {
            if (p === holder)
                return true;
        }
        return false;
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    Canvas {
        id: ring
        objectName: "focus_within_ring"
        anchors.fill: parent
        anchors.margins: -wrapper.outset - 2
        visible: wrapper.ringShown
        z: 100
        Accessible.ignored: true

        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const item = wrapper.focused;
            if (!wrapper.ringShown || !item || item.width <= 0)
                return;
            const box = wrapper.mapFromItem(item, 0, 0, item.width, item.height);
            const flushLeft = box.x < 0.5, flushTop = box.y < 0.5;
            const flushRight = Math.abs(box.x + box.width - wrapper.width) < 0.5;
            const flushBottom = Math.abs(box.y + box.height - wrapper.height) < 0.5;
            const grow = wrapper.outset - 1;
            const shift = wrapper.outset + 2;
            const x = box.x - grow + shift, y = box.y - grow + shift;
            const w = box.width + 2 * grow, h = box.height + 2 * grow;
            const r = Math.min(wrapper.borderRadius, w / 2, h / 2);
            const tl = flushLeft && flushTop ? r : 0, tr = flushRight && flushTop ? r : 0;
            const br = flushRight && flushBottom ? r : 0, bl = flushLeft && flushBottom ? r : 0;
            ctx.strokeStyle = wrapper.color;
            ctx.lineWidth = 2;
            ctx.beginPath();
            ctx.moveTo(x + tl, y);
            ctx.lineTo(x + w - tr, y);
            ctx.arcTo(x + w, y, x + w, y + tr, tr);
            ctx.lineTo(x + w, y + h - br);
            ctx.arcTo(x + w, y + h, x + w - br, y + h, br);
            ctx.lineTo(x + bl, y + h);
            ctx.arcTo(x, y + h, x, y + h - bl, bl);
            ctx.lineTo(x, y + tl);
            ctx.arcTo(x, y, x + tl, y, tl);
            ctx.closePath();
            ctx.stroke();
        }
    }

    onFocusedChanged: ring.requestPaint()
    onRingShownChanged: ring.requestPaint()
    onWidthChanged: ring.requestPaint()
}
