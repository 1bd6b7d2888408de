import QtQuick
import Korvel.Ui

// A rail symbol: the shared icon in a square box of `size`, so labels beside
// it line up whatever the glyph's own width.
AppIcon {
    width: size
    height: size
}
