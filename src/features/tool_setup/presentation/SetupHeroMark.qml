import QtQuick

// The plain hero: two tilted orbits, three dots, the logo tile and three tool tiles.
Item {
    id: hero
    objectName: "binary-setup-hero"
    property color borderColor: "#c7cfdb"
    property color accentColor: "#2563eb"
    property color surfaceColor: "white"
    property color foreground: "white"
    property bool dark: false
    // The brand's initial on the logo tile.
    required property string initial
    width: 184
    height: 126

    Canvas {
        id: orbits
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const cx = width / 2, cy = height / 2
            ctx.lineWidth = 1.0
            ctx.strokeStyle = Qt.rgba(hero.borderColor.r, hero.borderColor.g, hero.borderColor.b, 0.72)
            const ellipses = [[156, 64, -0.24], [150, 70, 0.28]]
            for (const e of ellipses) {
                ctx.save()
                ctx.translate(cx, cy)
                ctx.rotate(e[2])
                ctx.beginPath()
                ctx.ellipse(-e[0] / 2, -e[1] / 2, e[0], e[1])
                ctx.stroke()
                ctx.restore()
            }
            ctx.fillStyle = hero.accentColor
            const dots = [[-62, -18, 3], [66, 24, 2.5], [18, -48, 2.5]]
            for (const d of dots) {
                ctx.beginPath()
                ctx.arc(cx + d[0], cy + d[1], d[2], 0, 2 * Math.PI)
                ctx.fill()
            }
        }
    }
    // Repaint only when the colours really change.
    onBorderColorChanged: orbits.requestPaint()
    onAccentColorChanged: orbits.requestPaint()

    Rectangle {
        anchors.centerIn: parent
        width: 76
        height: 60
        radius: 20
        color: hero.surfaceColor
        border.width: 1
        border.color: Qt.rgba(hero.borderColor.r, hero.borderColor.g, hero.borderColor.b, 0.72)

        Rectangle {
            anchors.centerIn: parent
            width: 46
            height: 46
            radius: 12
            color: hero.accentColor
            Text {
                anchors.centerIn: parent
                text: hero.initial
                color: hero.foreground
                font.pixelSize: 26
                font.bold: true
            }
        }
    }

    SetupToolTile {
        x: (hero.width - width) / 2
        y: 8 - 40
        glyph: "⬇"
        action: hero.accentColor
        foreground: hero.foreground
    }
    SetupToolTile {
        x: 20 - 24
        y: 58
        glyph: "▶"
        action: hero.accentColor
        foreground: hero.foreground
    }
    SetupToolTile {
        x: hero.width - width - 18 + 24
        y: 40
        glyph: "♪"
        action: hero.accentColor
        foreground: hero.foreground
    }
}
