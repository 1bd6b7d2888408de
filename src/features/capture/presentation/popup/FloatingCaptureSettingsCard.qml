import QtQuick
import QtQuick.Controls
import Korvel.Ui
import Korvel.L10n
import Korvel.Settings
import Korvel.CapturePopup

// Settings → General: floating capture on or off, whether it runs or is
// snoozed (with a resume), and a reset of the pauses it keeps per link.
SettingsCard {
    id: card
    objectName: "floating_capture_settings_card"
    required property FloatingCaptureSettingsModel model

    SettingsRow {
        id: enable
        objectName: "floating_capture_switch"
        icon: "copy_all"
        title: L10n.tr.text("floatingCapture.settingsTitle")
        subtitle: L10n.tr.text("floatingCapture.settingsSubtitle")
        subtitleMaxLines: 2
        tappable: true
        onTapped: card.model.setEnabled(!card.model.enabled)
        SettingsSwitch {
            checked: card.model.enabled
            onToggled: value => card.model.setEnabled(value)
        }
    }
    SettingsRow {
        objectName: "floating_capture_status"
        visible: card.model.enabled
        icon: card.model.statusIcon
        title: L10n.tr.text("floatingCapture.statusLabel")
        subtitle: card.model.statusText
        AppButton {
            objectName: "floating_capture_resume"
            visible: card.model.snoozed
            variant: "text"
            text: L10n.tr.text("floatingCapture.actionResume")
            onClicked: card.model.resume()
        }
    }
    SettingsRow {
        objectName: "floating_capture_reset"
        visible: card.model.enabled
        icon: "refresh"
        title: L10n.tr.text("floatingCapture.resetCooldownsLabel")
        subtitle: L10n.tr.text("floatingCapture.resetCooldownsSubtitle")
        subtitleMaxLines: 2
        AppButton {
            objectName: "floating_capture_reset_action"
            variant: "text"
            text: L10n.tr.text("floatingCapture.resetCooldownsAction")
            onClicked: card.model.resetCooldowns()
        }
    }
}
