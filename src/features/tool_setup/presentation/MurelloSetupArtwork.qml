import QtQuick

// The illustrated hero: three orbits, two haloed dots, the logo badge and three tool tiles.
Item {
    id: art
    objectName: "binary-setup-hero"
    property color action: "#2563eb"
    property color foreground: "white"
    property color borderColor: "#c7cfdb"
    property color lowestSurface: "#101318"
    property bool dark: false
    width: 204
    height: 124

    function pointOnOrbit(angle) {
        const w = 190, h = 68, tilt = 0.17
        const x = Math.cos(angle) * w / 2, y = Math.sin(angle) * h / 2
        return Qt.point(x * Math.cos(tilt) - y * Math.sin(tilt) + width / 2,
                        x * Math.sin(tilt) + y * Math.cos(tilt) + height / 2 + 3)
    }

    Canvas {
        id: orbits
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const cx = width / 2, cy = height / 2 + 3
            ctx.lineWidth = 1.1
            ctx.strokeStyle = Qt.rgba(art.action.r, art.action.g, art.action.b, art.dark ? 0.25 : 0.15)
            for (const e of [[198, 58, -0.28], [190, 68, 0.17], [180, 78, 0.43]]) {
                ctx.save()
                ctx.translate(cx, cy)
                ctx.rotate(e[2])
                ctx.beginPath()
                ctx.ellipse(-e[0] / 2, -e[1] / 2, e[0], e[1])
                ctx.stroke()
                ctx.restore()
            }
            for (const angle of [3.78, 0.45]) {
                const p = art.pointOnOrbit(angle)
                ctx.fillStyle = Qt.rgba(art.action.r, art.action.g, art.action.b, art.dark ? 0.14 : 0.08)
                ctx.beginPath()
                ctx.arc(p.x, p.y, 8.5, 0, 2 * Math.PI)
                ctx.fill()
                ctx.fillStyle = art.action
                ctx.beginPath()
                ctx.arc(p.x, p.y, 4.8, 0, 2 * Math.PI)
                ctx.fill()
            }
        }
    }
    onDarkChanged: orbits.requestPaint()

    Rectangle {
        x: 66
        y: 32
        width: 72
        height: 72
        radius: 20
        color: art.dark ? art.lowestSurface : "white"
        border.width: 1
        border.color: Qt.rgba(art.borderColor.r, art.borderColor.g, art.borderColor.b, art.dark ? 0.36 : 0.22)
        Text {
            anchors.centerIn: parent
            text: "⬇"
            color: art.action
            font.pixelSize: 32
        }
    }

    SetupToolTile {
        objectName: "binary-setup-orbit-download"
        x: 88; y: 0; width: 28; height: 28; glyphSize: 14; glyph: "⬇"
        action: art.action; foreground: art.foreground
    }
    SetupToolTile {
        objectName: "binary-setup-orbit-video"
        x: 8; y: 58; width: 36; height: 36; glyphSize: 19; glyph: "▶"
        action: art.action; foreground: art.foreground
    }
    SetupToolTile {
        objectName: "binary-setup-orbit-music"
        x: art.width - width - 4; y: 38; width: 40; height: 40; glyphSize: 24; glyph: "♪"
        action: art.action; foreground: art.foreground
    }
}
