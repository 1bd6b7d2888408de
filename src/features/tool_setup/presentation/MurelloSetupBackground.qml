import QtQuick

// The illustrated full-window background: two soft waves over the base colour.
Canvas {
    id: background
    property color backgroundColor: "#101318"
    property color highestSurface: "#2a2f38"
    property color lowSurface: "#181c22"
    property color primaryContainer: "#1e3a8a"
    property bool dark: false

    onDarkChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        const w = width, h = height
        ctx.reset()
        ctx.fillStyle = dark ? backgroundColor : "#f7fbff"
        ctx.fillRect(0, 0, w, h)

        let g = ctx.createLinearGradient(w, 0, 0, h)
        g.addColorStop(0, dark ? Qt.rgba(highestSurface.r, highestSurface.g, highestSurface.b, 0.62) : "#d9ecff")
        g.addColorStop(1, dark ? Qt.rgba(lowSurface.r, lowSurface.g, lowSurface.b, 0.16) : Qt.rgba(0.85, 0.925, 1, 0))
        ctx.fillStyle = g
        ctx.beginPath()
        ctx.moveTo(0.64 * w, 0)
        ctx.bezierCurveTo(0.78 * w, 0.18 * h, 0.88 * w, 0.18 * h, w, 0.24 * h)
        ctx.lineTo(w, 0)
        ctx.closePath()
        ctx.fill()

        g = ctx.createLinearGradient(0, h, w, 0)
        g.addColorStop(0, dark ? Qt.rgba(primaryContainer.r, primaryContainer.g, primaryContainer.b, 0.3) : "#e4f2ff")
        g.addColorStop(1, dark ? Qt.rgba(lowSurface.r, lowSurface.g, lowSurface.b, 0.04) : Qt.rgba(0.894, 0.949, 1, 0))
        ctx.fillStyle = g
        ctx.beginPath()
        ctx.moveTo(0, 0.68 * h)
        ctx.bezierCurveTo(0.2 * w, 0.68 * h, 0.26 * w, 0.82 * h, 0.4 * w, 0.9 * h)
        ctx.bezierCurveTo(0.56 * w, h, 0.76 * w, 0.96 * h, w, h)
        ctx.lineTo(0, h)
        ctx.closePath()
        ctx.fill()
    }
}
