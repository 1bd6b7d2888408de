import QtQuick
import QtQuick.Controls
import Korvel.Theme

// An icon button of a row's action lane.
AbstractButton {
    id: button
    property string glyph
    property string tip
    implicitWidth: 38
    implicitHeight: 38
    Accessible.name: tip
    ToolTip.visible: hovered && tip.length > 0
    ToolTip.text: tip
    ToolTip.delay: 500
    contentItem: MaterialIcon {
        name: button.glyph
        size: 18
        color: Theme.roles.textSecondary
    }
    background: Rectangle {
        radius: 6
        color: button.hovered ? Qt.rgba(Theme.roles.textSecondary.r, Theme.roles.textSecondary.g,
                                        Theme.roles.textSecondary.b, 0.08) : "transparent"
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.roles.focus
    }
}
