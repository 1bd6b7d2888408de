import QtQuick
import Korvel.Theme

// A named glyph drawn from the system's symbol fonts; decorative, so hidden
// from assistive technologies.
Text {
    id: icon
    property string name
    property real size: 20

    readonly property var glyphs: ({
        "check": "\u2713", "check_circle": "\u2714", "warning": "\u26A0", "error": "\u2716",
        "error_outline": "\u2297", "info": "\u2139", "schedule": "\u23F1", "close": "\u2715",
        "copy": "\u2750", "search_off": "\u2298", "image_off": "\u25A7", "download": "\u2913",
        "downloading": "\u21E9", "verified": "\u2714", "install": "\u2B73", "system_update": "\u21BB",
        "open_in_new": "\u2197", "arrow_forward": "\u2192", "arrow_back": "\u2190", "wifi_off": "\u2300",
        "build": "\u2692", "inbox": "\u2610", "more": "\u22EF", "pause": "\u2016", "play": "\u25B6",
        "delete_sweep": "\u2326", "cleaning_services": "\u267B", "outgoing_mail": "\u2709",
        "restart": "\u21BA", "refresh": "\u27F3", "campaign": "\u2691"
    })

    text: glyphs[name] ?? "\u25CF"
    font.family: "DejaVu Sans"
    font.pixelSize: size
    color: Theme.roles.textSecondary
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
