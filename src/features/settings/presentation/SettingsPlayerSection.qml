import QtQuick
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings

// How the player decodes video and whether it keeps playing unseen. The
// decoding switch moves once its value is stored; the other at once.
Column {
    id: section
    required property SettingsNotifier settings
    required property HardwareDecodeNotifier hardwareDecode
    readonly property settingsState values: settings.state
    width: parent ? parent.width : 0
    spacing: 16

    SettingsSectionTitle {
        text: L10n.tr.text("settingsPlayer.cardTitle")
    }

    SettingsCard {
        width: section.width
        SettingsRow {
            objectName: "hardware_decode_setting"
            icon: "bolt"
            title: L10n.tr.text("settingsPlayer.hardwareDecodeTitle")
            subtitle: L10n.tr.text("settingsPlayer.hardwareDecodeSubtitle")
            tappable: true
            onTapped: section.hardwareDecode.change(!section.hardwareDecode.state)
            SettingsSwitch {
                checked: section.hardwareDecode.state
                onToggled: value => section.hardwareDecode.change(value)
            }
        }
        SettingsRowDivider {}
        SettingsRow {
            objectName: "background_audio_setting"
            icon: "audiotrack"
            title: L10n.tr.text("player.backgroundAudio")
            subtitle: L10n.tr.text("player.backgroundAudioDesc")
            tappable: true
            onTapped: section.settings.setValue("settings_background_audio_enabled", !section.values.backgroundAudioEnabled)
            SettingsSwitch {
                checked: section.values.backgroundAudioEnabled
                onToggled: section.settings.setValue("settings_background_audio_enabled", !section.values.backgroundAudioEnabled)
            }
        }
    }
}
