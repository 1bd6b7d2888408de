import QtQuick
import QtQuick.Controls.Basic
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n
import Korvel.Player

// The volume tool: a gain from -20 to +20 dB in half-decibel steps, quick
// buttons and a clipping warning above +10 dB.
QuickEditCard {
    id: card
    required property VolumePanelState panel
    readonly property color badgeColor: panel.gain > 0 ? Theme.roles.success
                                        : panel.gain < 0 ? Theme.roles.warning : Theme.palette.darkLightText

    Item {
        width: parent.width
        height: badge.height
        AppText {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: L10n.tr.text("converter.enhance.volumeAdjust")
            color: Theme.palette.darkLightText
            textStyle: Theme.type.titleSmall
        }
        Rectangle {
            id: badge
            anchors.right: parent.right
            width: gainText.implicitWidth + 16
            height: 24
            radius: 6
            color: card.panel.gain === 0 ? Qt.rgba(1, 1, 1, 0.08) : Qt.alpha(card.badgeColor, 0.15)
            AppText {
                id: gainText
                objectName: "quick_edit_volume_badge"
                anchors.centerIn: parent
                text: card.panel.gainText
                color: card.badgeColor
            }
        }
    }
    Row {
        width: parent.width
        height: 28
        spacing: 4
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "volume_down"
            color: Theme.palette.darkMetaText
        }
        Slider {
            id: slider
            objectName: "quick_edit_volume_slider"
            width: parent.width - 48
            height: 28
            from: -20
            to: 20
            stepSize: 0.5
            snapMode: Slider.SnapAlways
            value: card.panel.gain
            onMoved: card.panel.moveSlider(value)
            palette.dark: card.panel.gain > 0 ? Theme.roles.success : Theme.palette.brand
        }
        AppIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "volume_up"
            color: Theme.palette.darkMetaText
        }
    }
    Flow {
        width: parent.width
        spacing: 8
        Repeater {
            model: card.panel.quickGains
            QuickEditChip {
                id: gainChip
                required property int modelData
                objectName: "quick_edit_volume_" + modelData
                text: (modelData > 0 ? "+" : "") + modelData + " dB"
                onClicked: card.panel.setGain(gainChip.modelData) // qmllint disable unqualified
            }
        }
    }
    Row {
        visible: card.panel.clipWarning
        spacing: 6
        AppIcon {
            name: "warning"
            size: 16
            color: Theme.roles.warning
        }
        AppText {
            objectName: "quick_edit_volume_warning"
            text: L10n.tr.text("converter.enhance.volumeClipWarning")
            color: Theme.roles.warning
        }
    }
}
