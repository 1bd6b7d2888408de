import QtQuick
import Korvel.CommandBar
import Korvel.Ui

// The shared icon with the glyphs of the command bar and its dialogs.
AppIcon {
    readonly property var barGlyphs: ({
        "link": "\u26AD", "paste": "\u2750", "search": "\u2315", "globe": "\u2641", "download": "\u21E9",
        "paste_go": "\u27A4", "settings": "\u2699", "tune": "\u2261", "folder": "\u25A4", "expand": "\u25BE",
        "history": "\u21BB", "north_west": "\u2196", "layers": "\u2630", "music_note": "\u266B",
        "videocam": "\u25B6", "sync": "\u21BB", "window": "\u25A1", "laptop": "\u2328", "phone": "\u260E",
        "android": "\u2B21", "equalizer": "\u268C", "chip": "\u25A6", "captions": "\u25AD", "tree": "\u2325",
        "bolt": "\u26A1", "language": "\u2641", "video_file": "\u25B6", "star": "\u2605", "help": "?",
        "drag": "\u2261", "bars": "\u2630", "chevron": "\u203A", "radio_on": "\u25C9", "radio_off": "\u25CB",
        "youtube": "\u25B6", "tiktok": "\u266A", "instagram": "\u25CE", "facebook": "f", "x": "X",
        "reddit": "\u25C9", "pinterest": "P"
    })
    text: barGlyphs[name] ?? glyphs[name] ?? "\u25CF"
}
