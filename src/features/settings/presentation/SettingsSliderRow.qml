import QtQuick
import Korvel.Theme
import Korvel.Ui

// A setting on a slider: the value follows a drag, and only the release
// hands the rounded value on.
SettingsRow {
    id: row
    property string valueLabel
    property real value
    property real min
    property real max
    property int divisions: 1
    signal released(int value)
    readonly property bool dragging: slider.pressed
    readonly property int shownValue: Math.round(dragging ? slider.value : value)

    Text {
        objectName: row.objectName + "_value"
        text: row.dragging ? String(row.shownValue) : row.valueLabel
        font.family: Theme.fontFamily
        font.pixelSize: Theme.type.labelMedium.font.pixelSize
        color: Theme.roles.textSecondary
    }
    below: AppSlider {
        id: slider
        objectName: row.objectName + "_slider"
        width: row.width - 32
        from: row.min
        to: row.max
        stepSize: (row.max - row.min) / row.divisions
        snapMode: AppSlider.SnapAlways
        activeColor: Theme.roles.accent
        trackHeight: 3
        overlayRadius: 12
        thumbLabel: String(row.shownValue)
        value: Math.min(row.max, Math.max(row.min, row.value))
        onPressedChanged: {
            if (!pressed)
                row.released(Math.round(value))
        }
    }
}
