import QtQuick

// The rail's symbols, drawn from the system's symbol fonts; decorative.
Text {
    property string name
    property real size: 22

    readonly property var glyphs: ({
        "home": "\u2302", "explore": "\u25CE", "subscriptions": "\u25A4", "movie_filter": "\u2702",
        "language": "\u25CD", "support_agent": "\u260E", "info": "\u2139", "folder": "\u25A3",
        "playlist_play": "\u2630", "settings": "\u2699", "translate": "\u2106", "expand_more": "\u2304",
        "light_mode": "\u2600", "dark_mode": "\u263E", "download": "\u2913", "close": "\u2715"
    })

    text: glyphs[name] ?? ""
    font.family: "DejaVu Sans"
    font.pixelSize: size * 0.9
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
