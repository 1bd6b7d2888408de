pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Korvel.CapturePopup
import Korvel.Ui

// The snooze button and its menu of durations: choosing one hides the
// popup and pauses capture for that long.
PopupOutlinedButton {
    id: snooze
    required property FloatingCapturePopup popup

    objectName: "capture_popup_snooze"
    colors: popup.palette
    implicitWidth: 40
    implicitHeight: 40
    glyph: "snooze"
    iconSize: 18
    tip: popup.texts.tooltipSnooze
    onClicked: {
        snooze.popup.menuActivity(true)
        menu.open()
    }

    Menu {
        id: menu
        objectName: "capture_popup_snooze_menu"
        y: -200
        property bool chose: false
        onAboutToShow: chose = false
        onClosed: {
            if (!chose)
                snooze.popup.menuActivity(false)
        }
        background: Rectangle {
            implicitWidth: 176
            color: snooze.colors.raised
            radius: 8
            border.color: snooze.colors.border
        }

        Repeater {
            model: [snooze.popup.texts.snooze30m, snooze.popup.texts.snooze1h, snooze.popup.texts.snooze4h,
                snooze.popup.texts.snooze1d]
            delegate: PopupMenuEntry {
                id: durationEntry
                required property string modelData
                required property int index
                objectName: "capture_popup_snooze_" + durationEntry.index
                colors: snooze.colors
                label: durationEntry.modelData
                onTriggered: snooze.choose(durationEntry.index)
            }
        }
        MenuSeparator {
            padding: 0
            contentItem: Item {
                implicitHeight: 16
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    height: 1
                    color: snooze.colors.border
                }
            }
        }
        PopupMenuEntry {
            objectName: "capture_popup_snooze_4"
            colors: snooze.colors
            label: snooze.popup.texts.snoozeManual
            italic: true
            onTriggered: snooze.choose(4)
        }
    }

    function choose(duration: int) {
        menu.chose = true
        snooze.popup.menuActivity(false)
        snooze.popup.snooze(duration)
    }
}
