import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// A menu whose items run from the right in a right-to-left language.
T.Menu {
    id: control
    implicitWidth: Math.max(200, contentWidth + leftPadding + rightPadding)
    implicitHeight: contentHeight + topPadding + bottomPadding
    topPadding: 4
    bottomPadding: 4
    margins: Theme.popupMargin
    overlap: 1

    delegate: AppMenuItem {}

    PopupMirroring {
        popup: control
    }

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: contentItem.childrenRect.width
        model: control.contentModel
        interactive: Window.window ? contentHeight > Window.window.height : false
        clip: true
        currentIndex: control.currentIndex
    }

    background: Rectangle {
        implicitWidth: 200
        radius: Theme.radius.input
        color: Theme.highContrast ? Theme.roles.surface1 : Theme.dark ? Theme.tone.surface2 : Theme.tone.surface1
        border.width: 1
        border.color: Theme.highContrast ? Theme.roles.outline : Theme.withAlpha(Theme.tone.border, 0.5)

        Elevation {
            radius: Theme.radius.input
            offset: 2
            spread: 6
            strength: Theme.dark ? 0.5 : 0.18
        }
    }
}
