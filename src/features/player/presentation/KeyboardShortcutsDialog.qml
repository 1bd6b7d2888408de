import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui
import Korvel.L10n

// The video player's keys, grouped; a tap outside or Esc dismisses it.
AppDialog {
    id: dialog
    objectName: "keyboard_shortcuts_dialog"
    signal dismissed()

    title: L10n.tr.text("keyboardShortcuts.dialogTitle")
    modal: true
    closePolicy: AppDialog.CloseOnEscape | AppDialog.CloseOnPressOutside
    onClosed: dismissed()

    // The groups: a title key, then each action's key with the keys that press it.
    // The linter of Qt 6.4 takes a role of nested ListElements for a missing property.
    // qmllint disable property
    readonly property ListModel sections: ListModel {
        ListElement {
            titleKey: "keyboardShortcuts.section.playback"
            items: [
                ListElement { keys: "Space / K"; actionKey: "keyboardShortcuts.item.playPause" },
                ListElement { keys: "\u2190"; actionKey: "keyboardShortcuts.item.seekBackward5s" },
                ListElement { keys: "\u2192"; actionKey: "keyboardShortcuts.item.seekForward5s" },
                ListElement { keys: "J"; actionKey: "keyboardShortcuts.item.seekBackward10s" },
                ListElement { keys: "L"; actionKey: "keyboardShortcuts.item.seekForward10s" },
                ListElement { keys: "0\u20139"; actionKey: "keyboardShortcuts.item.seekPercentage" }
            ]
        }
        ListElement {
            titleKey: "keyboardShortcuts.section.volume"
            items: [
                ListElement { keys: "\u2191"; actionKey: "keyboardShortcuts.item.volumeUp10" },
                ListElement { keys: "\u2193"; actionKey: "keyboardShortcuts.item.volumeDown10" },
                ListElement { keys: "M"; actionKey: "keyboardShortcuts.item.muteUnmute" }
            ]
        }
        ListElement {
            titleKey: "keyboardShortcuts.section.playbackSpeed"
            items: [
                ListElement { keys: ">"; actionKey: "keyboardShortcuts.item.increaseSpeed" },
                ListElement { keys: "<"; actionKey: "keyboardShortcuts.item.decreaseSpeed" }
            ]
        }
        ListElement {
            titleKey: "keyboardShortcuts.section.chapters"
            items: [
                ListElement { keys: "N"; actionKey: "keyboardShortcuts.item.nextChapter" },
                ListElement { keys: "P"; actionKey: "keyboardShortcuts.item.previousChapter" }
            ]
        }
        ListElement {
            titleKey: "keyboardShortcuts.section.frameCapture"
            items: [
                ListElement { keys: "."; actionKey: "keyboardShortcuts.item.frameStepForward" },
                ListElement { keys: ","; actionKey: "keyboardShortcuts.item.frameStepBack" },
                ListElement { keys: "S"; actionKey: "keyboardShortcuts.item.screenshot" }
            ]
        }
        ListElement {
            titleKey: "keyboardShortcuts.section.abLoop"
            items: [
                ListElement { keys: "A"; actionKey: "keyboardShortcuts.item.setAbPoint" },
                ListElement { keys: "X"; actionKey: "keyboardShortcuts.item.clearAbLoop" }
            ]
        }
        ListElement {
            titleKey: "keyboardShortcuts.section.trim"
            items: [
                ListElement { keys: "T"; actionKey: "keyboardShortcuts.item.toggleTrimMode" },
                ListElement { keys: "I"; actionKey: "keyboardShortcuts.item.setInPoint" },
                ListElement { keys: "O"; actionKey: "keyboardShortcuts.item.setOutPoint" }
            ]
        }
        ListElement {
            titleKey: "keyboardShortcuts.section.view"
            items: [
                ListElement { keys: "F"; actionKey: "keyboardShortcuts.item.toggleFullscreen" },
                ListElement { keys: "Esc"; actionKey: "keyboardShortcuts.item.exitFullscreen" },
                ListElement { keys: "G"; actionKey: "keyboardShortcuts.item.toggleCinemaMode" }
            ]
        }
        ListElement {
            titleKey: "keyboardShortcuts.section.help"
            items: [
                ListElement { keys: "? / H"; actionKey: "keyboardShortcuts.item.showHelpDialog" },
                ListElement { keys: "Ctrl+W"; actionKey: "keyboardShortcuts.item.closeWindow" }
            ]
        }
    }
    // qmllint enable property

    // Scrolls when the window is too low for every group.
    // Its size follows the list's own, never the size the list is given
    // (the list is its only child).
    contentItem: Flickable {
        implicitWidth: contentItem.children[0].implicitWidth
        implicitHeight: Math.min(contentHeight, 420)
        contentHeight: contentItem.children[0].implicitHeight
        clip: true
        KeyboardShortcutsList {
            width: parent.width
            sections: dialog.sections
        }
    }
}
