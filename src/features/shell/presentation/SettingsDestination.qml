import QtQuick
import Korvel.Settings
import Korvel.Shell

// The settings destination, read from its file the first time it opens.
SettingsScreen {
    required property AppScaffoldState scaffoldState
    services: scaffoldState.settingsScreen
    onSortingRulesRequested: scaffoldState.handleNavigationTap(1011)
}
