import QtQuick
import Korvel.L10n
import Korvel.Settings
import Korvel.Shell

// The about destination, read from its file the first time it opens.
DestinationPage {
    id: page
    required property AppScaffoldState scaffoldState
    title: L10n.tr.text("settingsSection.about")
    AboutScreen {
        anchors.fill: parent
        services: page.scaffoldState.settingsScreen
    }
}
