import QtQuick
import QtQuick.Templates as T
import Korvel.L10n

// The overlay that holds every popup lies outside the window's mirrored
// tree: this makes the popup's own item (header, content and footer) follow
// the language's direction itself.
QtObject {
    id: mirroring
    required property T.Popup popup
    readonly property Item popupItem: popup.contentItem ? popup.contentItem.parent : null

    readonly property Binding direction: Binding {
        target: mirroring.popupItem
        property: "LayoutMirroring.enabled"
        value: L10n.rightToLeft
    }
    readonly property Binding inheritance: Binding {
        target: mirroring.popupItem
        property: "LayoutMirroring.childrenInherit"
        value: true
    }
}
