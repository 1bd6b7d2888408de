import QtQuick
import Korvel.Theme

// The heading above a section's cards.
Text {
    font.family: Theme.fontFamily
    font.pixelSize: Theme.type.titleMedium.font.pixelSize
    font.weight: Font.Bold
    color: Theme.roles.text
    elide: Text.ElideRight
}
