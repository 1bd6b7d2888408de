import QtQuick
import QtQuick.Layouts
import Korvel.DownloadDetail
import Korvel.L10n
import Korvel.Theme
import Korvel.Ui

// The embedded player's controls card: the timeline with both times, then
// play and pause, mute, the volume, the speed menu and, for a song, the
// full-window player.
Rectangle {
    id: controls
    required property PanelPlayerModel model
    readonly property real span: model.duration > 0 ? model.duration : 1

    implicitHeight: rows.implicitHeight + 16
    radius: Theme.radius.card
    color: Theme.dark ? Theme.palette.darkElevated : Theme.scheme.surface
    border.width: 1
    border.color: Theme.roles.border

    ColumnLayout {
        id: rows
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppText {
                objectName: "right_panel_position"
                text: controls.model.formatTime(controls.model.position)
                color: Theme.roles.textMuted
            }
            AppSlider {
                objectName: "right_panel_timeline"
                Layout.fillWidth: true
                from: 0
                to: controls.span
                value: Math.max(0, Math.min(controls.model.position, controls.span))
                onMoved: controls.model.seek(Math.round(value))
            }
            AppText {
                text: controls.model.formatTime(controls.model.duration)
                color: Theme.roles.textMuted
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 0
            AppIconButton {
                objectName: "right_panel_play_pause"
                iconName: controls.model.playing ? "pause" : "play_arrow"
                text: L10n.tr.text(controls.model.playing ? "player.pause" : "player.play")
                onClicked: controls.model.togglePlayPause()
            }
            Item { Layout.preferredWidth: 4 }
            AppIconButton {
                objectName: "right_panel_mute"
                iconName: controls.model.volume === 0 ? "volume_off" : controls.model.volume < 0.5 ? "volume_down" : "volume_up"
                text: L10n.tr.text("home.muteToggleTooltip")
                onClicked: controls.model.toggleMute()
            }
            AppSlider {
                objectName: "right_panel_volume"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: Math.max(0, Math.min(controls.model.volume, 1))
                onMoved: controls.model.setVolume(value)
            }
            AppButton {
                id: speedChip
                objectName: "right_panel_speed"
                variant: "text"
                text: controls.model.speedLabel
                Accessible.description: L10n.tr.text("rightPanel.tooltipSpeed")
                onClicked: speedMenu.open()
                AppMenu {
                    id: speedMenu
                    y: speedChip.height
                    // The entries reach the card by id, which the linter cannot follow into a delegate.
                    // qmllint disable unqualified
                    Repeater {
                        model: [0.5, 0.75, 1, 1.25, 1.5, 2]
                        delegate: AppMenuItem {
                            required property real modelData
                            text: (modelData === controls.model.speed ? "\u2713  " : "     ") + modelData + "\u00d7"
                            onTriggered: controls.model.setSpeed(modelData)
                        }
                    }
                    // qmllint enable unqualified
                }
            }
            AppIconButton {
                objectName: "right_panel_audio_fullscreen"
                visible: controls.model.isAudio
                iconName: "open_in_full"
                text: L10n.tr.text("rightPanel.tooltipFullscreen")
                onClicked: controls.model.expandFullscreen()
            }
        }
    }
}
