import QtQuick
import Korvel.OptionSheets

// The options panel, built a little in each frame while it is hidden and at
// once when it is shown before it is done, so a sheet shows its first frame
// without it. Its own file: Qt 6.4 refuses to load a component declared in
// a file of bound components.
Loader {
    id: deferred
    required property ConfigPreferencesPanelModel panelModel

    asynchronous: !visible
    // The linter of Qt 6.4 takes the ids of this file as unknown inside a Component.
    // qmllint disable unqualified
    sourceComponent: Component {
        ConfigPreferencesPanel {
            model: deferred.panelModel
        }
    }
    // qmllint enable unqualified
}
