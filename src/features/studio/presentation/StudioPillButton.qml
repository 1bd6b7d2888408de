import QtQuick
import Korvel.Theme
import Korvel.Ui

// A compact pill with an accent outline: hands a preview's playhead to the tool.
AppButton {
    variant: "outlined"
    cornerRadius: 999
    iconSize: 15
    foreground: Theme.roles.accent
    borderColor: Theme.roles.accent
    implicitHeight: 32
    leftPadding: 12
    rightPadding: 12
    topPadding: 6
    bottomPadding: 6
    font.pixelSize: 14
    font.weight: Font.DemiBold
}
