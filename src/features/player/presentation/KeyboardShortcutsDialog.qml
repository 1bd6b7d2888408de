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

    readonly property var sections: [
        { title: "keyboardShortcuts.section.playback", items: [
            ["Space / K", "keyboardShortcuts.item.playPause"],
            ["\u2190", "keyboardShortcuts.item.seekBackward5s"],
            ["\u2192", "keyboardShortcuts.item.seekForward5s"],
            ["J", "keyboardShortcuts.item.seekBackward10s"],
            ["L", "keyboardShortcuts.item.seekForward10s"],
            ["0\u20139", "keyboardShortcuts.item.seekPercentage"]
        ] },
        { title: "keyboardShortcuts.section.volume", items: [
            ["\u2191", "keyboardShortcuts.item.volumeUp10"],
            ["\u2193", "keyboardShortcuts.item.volumeDown10"],
            ["M", "keyboardShortcuts.item.muteUnmute"]
        ] },
        { title: "keyboardShortcuts.section.playbackSpeed", items: [
            [">", "keyboardShortcuts.item.increaseSpeed"],
            ["<", "keyboardShortcuts.item.decreaseSpeed"]
        ] },
        { title: "keyboardShortcuts.section.chapters", items: [
            ["N", "keyboardShortcuts.item.nextChapter"],
            ["P", "keyboardShortcuts.item.previousChapter"]
        ] },
        { title: "keyboardShortcuts.section.frameCapture", items: [
            [".", "keyboardShortcuts.item.frameStepForward"],
            [",", "keyboardShortcuts.item.frameStepBack"],
            ["S", "keyboardShortcuts.item.screenshot"]
        ] },
        { title: "keyboardShortcuts.section.abLoop", items: [
            ["A", "keyboardShortcuts.item.setAbPoint"],
            ["X", "keyboardShortcuts.item.clearAbLoop"]
        ] },
        { title: "keyboardShortcuts.section.trim", items: [
            ["T", "keyboardShortcuts.item.toggleTrimMode"],
            ["I", "keyboardShortcuts.item.setInPoint"],
            ["O", "keyboardShortcuts.item.setOutPoint"]
        ] },
        { title: "keyboardShortcuts.section.view", items: [
            ["F", "keyboardShortcuts.item.toggleFullscreen"],
            ["Esc", "keyboardShortcuts.item.exitFullscreen"],
            ["G", "keyboardShortcuts.item.toggleCinemaMode"]
        ] },
        { title: "keyboardShortcuts.section.help", items: [
            ["? / H", "keyboardShortcuts.item.showHelpDialog"],
            ["Ctrl+W", "keyboardShortcuts.item.closeWindow"]
        ] }
    ]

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
