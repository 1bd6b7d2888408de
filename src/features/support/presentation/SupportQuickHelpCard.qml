import QtQuick
import QtQuick.Layouts
import Korvel.Theme
import Korvel.Ui

// One quick-help entry, a single click target: a tile with its icon in a
// tinted square, or a row of icon, title over body, and an arrow.
Rectangle {
    id: quick
    property string iconName
    property string title
    property string body
    property bool rowStyle: false
    signal activated()

    readonly property bool lit: hover.hovered || quick.activeFocus
    implicitHeight: quick.rowStyle ? Math.max(78, rowLayout.implicitHeight + 32) : tileColumn.implicitHeight + 32
    radius: Theme.radius.card
    color: hover.hovered && !quick.rowStyle ? Qt.alpha(Theme.roles.accent, 0.06) : Theme.roles.surface2
    border.width: 1
    border.color: quick.lit ? Theme.roles.accent : Theme.roles.border
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: quick.title
    Behavior on border.color { ColorAnimation { duration: 120 } }
    Keys.onReturnPressed: quick.activated()
    Keys.onSpacePressed: quick.activated()
    HoverHandler {
        id: hover
        cursorShape: Qt.PointingHandCursor
    }
    TapHandler {
        onTapped: quick.activated()
    }

    component Arrow: AppIcon {
        property bool lit
        name: "arrow_forward"
        size: 18
        rotation: LayoutMirroring.enabled ? 180 : 0
        color: lit ? Theme.roles.accent : Theme.roles.textMuted
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    ColumnLayout {
        id: tileColumn
        visible: !quick.rowStyle
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Rectangle {
                width: 34
                height: 34
                radius: Theme.radius.button
                color: Qt.alpha(Theme.roles.accent, 0.12)
                AppIcon {
                    anchors.centerIn: parent
                    name: quick.iconName
                    color: Theme.roles.accent
                }
            }
            Item { Layout.fillWidth: true }
            Arrow { lit: hover.hovered }
        }
        AppText {
            Layout.fillWidth: true
            text: quick.title
            weight: Font.Bold
            wrapMode: Text.Wrap
        }
        AppText {
            Layout.fillWidth: true
            text: quick.body
            textStyle: Theme.type.bodySmall
            color: Theme.roles.textSecondary
            wrapMode: Text.Wrap
        }
    }

    RowLayout {
        id: rowLayout
        visible: quick.rowStyle
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14
        AppIcon {
            name: quick.iconName
            size: 22
            color: Theme.roles.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppText {
                Layout.fillWidth: true
                text: quick.title
                weight: Font.Bold
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            AppText {
                Layout.fillWidth: true
                text: quick.body
                textStyle: Theme.type.bodySmall
                color: Theme.roles.textSecondary
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }
        Arrow { lit: hover.hovered }
    }

    FocusRingFrame {
        outset: 2
        ringRadius: quick.radius
        shown: quick.activeFocus
    }
}
