import QtQuick
import Korvel.Ui

// The actions row of the settings dialogs, the last action at the end.
Flow {
    layoutDirection: Qt.RightToLeft
    spacing: 8
    padding: 24
    topPadding: 8
}
