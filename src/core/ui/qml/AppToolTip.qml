import QtQuick
import QtQuick.Templates as T
import Korvel.Theme

// Shown after 500 ms of hovering.
T.ToolTip {
    id: control
    delay: 500
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6
    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: -implicitHeight - 4
    implicitWidth: Math.min(360, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font: Theme.type.metadata.font
        color: Theme.scheme.onInverseSurface
        wrapMode: Text.Wrap
    }

    background: Rectangle {
        radius: Theme.radius.input
        color: Theme.scheme.inverseSurface
        border.width: Theme.highContrast ? 1 : 0
        border.color: Theme.roles.outline
    }
}
