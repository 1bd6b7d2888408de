import QtQuick
import QtQuick.Controls
import Korvel.Ui

// The body of the About destination: the About section in a vertical
// scroll view, at most 980 px wide, under the shell's destination frame.
// The section's rows come with the advanced settings; until then the view
// is empty.
Flickable {
    id: about
    objectName: "about_screen"
    clip: true
    contentWidth: width
    contentHeight: aboutBody.height
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: AppScrollBar {}

    Column {
        id: aboutBody
        objectName: "settings_about_section"
        width: Math.min(980, about.width)
        x: (about.width - width) / 2
    }
}
