import QtQuick
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// The global bandwidth limit in steps of 100 KB/s; the text follows a drag
// and only the release saves. A stored limit moves the slider only when it
// changed, so a drag is not reset by other settings.
SettingsRow {
    id: tile
    objectName: "bandwidth_setting"
    required property SettingsNotifier settings
    readonly property int storedLimit: settings.state.globalBandwidthLimit
    readonly property int shownKbps: Math.round(slider.value) * 100

    icon: "speed"
    title: L10n.tr.text("bandwidth.title")

    function positionOf(kbps: int): real {
        return Math.min(100, Math.max(0, Math.trunc(kbps / 100)))
    }
    onStoredLimitChanged: slider.value = positionOf(storedLimit)

    readonly property string shownText: tile.shownKbps === 0 ? L10n.tr.text("bandwidth.unlimited")
                                                             : L10n.tr.named("bandwidth.limitKbps", {kbps: tile.shownKbps})

    Text {
        objectName: "bandwidth_value"
        text: tile.shownText
        // Monospace, but a right-to-left language keeps the text font: the
        // monospace face sets each Arabic letter in a cell of its own.
        font.family: L10n.rightToLeft ? Theme.fontFamily : "monospace"
        font.pixelSize: Theme.type.labelMedium.font.pixelSize
        color: Theme.roles.textSecondary
    }
    below: AppSlider {
        id: slider
        objectName: "bandwidth_slider"
        width: tile.width - 32
        from: 0
        to: 100
        stepSize: 1
        snapMode: AppSlider.SnapAlways
        activeColor: Theme.roles.accent
        trackHeight: 3
        overlayRadius: 12
        thumbLabel: tile.shownText
        value: tile.positionOf(tile.storedLimit)
        onPressedChanged: {
            if (!pressed)
                tile.settings.setValue("settings_global_bandwidth_limit", Math.round(value) * 100)
        }
    }
}
